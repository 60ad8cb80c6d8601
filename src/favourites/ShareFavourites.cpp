/*
 * Builds the share dialog's list of kinds from the library tree and runs the share button: sign-in
 * when needed, then the dialog, whose worker posts an empty form to the share address with the
 * user's token.
 */
#include "ShareFavourites.h"

#include "FavouritesDialogs.h"
#include "FavouritesEndpoints.h"
#include "FolderScan.h"
#include "HostRequests.h"
#include "LibraryNode.h"
#include "PanelState.h"
#include "ServerReply.h"
#include "TabModel.h"

namespace blockdock {

QStringList ShareKinds(const LibraryNode* root)
{
    QStringList kinds;
    if (root) {
        for (const auto& folder : root->folders)
            if (folder->title != kFavouritesText)
                kinds.append(folder->title);
    }
    if (!root || root->folders.size() <= 1)
        kinds.append(QStringLiteral("其他"));
    SortPaths(kinds);
    return kinds;
}

void ShareFavourites(PanelState& state, HostRequests& host, FavouritesDialogs& dialogs)
{
    // A userId of 1 or below counts as signed out; a sign-in answer below 1 ends the run with no
    // dialog.
    if (state.userId <= 1 && host.requestSignIn() < 1)
        return;
    // The worker's lambda holds its own copy of the token, not a reference into the panel state.
    const QString usertoken = state.usertoken;
    dialogs.shareFavourites(ShareKinds(state.root.get()),
                            [usertoken] { return PostEmptyForm(ShareFavouritesUrl(usertoken)).ok; });
}

} // namespace blockdock
