#pragma once
// The favourites as the server holds them, mirrored under the library root: the index, the
// favourites node of the library tree, and the folder "<userId>_收藏" with one sub-folder per
// favourites folder and the block files that were fetched. The mirror is a cache: it is wiped at
// the first load of a run and follows the server's lists. Nothing is ever deleted or created
// outside the user's favourites folder, and names from the server that are not safe single path
// components get no local mirror. Panel thread only.

#include "FavouritesIndex.h"
#include "FavouritesReplies.h"

#include <QString>

#include <functional>
#include <vector>

namespace blockdock {

struct PanelState;

class FavouritesStore {
public:
    // Reports a new favouritesSyncState.
    using StateSink = std::function<void(int state)>;

    explicit FavouritesStore(QString libraryRoot);

    // Reads the folder list (creating "收藏夹1" when the user has none) and rebuilds the index, the
    // favourites node and the mirror's folders. False, with state 3 reported and nothing changed,
    // when a request fails or the reply cannot be read.
    bool load(PanelState& state, const StateSink& setState);
    // Brings the folder's blocks in line with the server: block nodes, index list and the files
    // the server no longer lists. False when the folder is unknown or the reply cannot be read;
    // true with the blocks already known when the request fails.
    bool openFolder(PanelState& state, const QString& folderPath);
    // Hangs the favourites node, as the last load left it, under the root again.
    void rehang(PanelState& state) const;

    // Folders the server listed after creating one: those the index lacks join it with no blocks.
    // Names that are not safe single path components are left out.
    void addFolders(const std::vector<FolderEntry>& folders, int userId);
    // The first folder named oldName, in the index and as the tree shows it, takes newName and
    // its path under the user's favourites folder. False when no folder has oldName.
    bool renameFolder(const QString& oldName, const QString& newName);
    // The user's favourites folder.
    QString userFolder(int userId) const;

    const FavouritesIndex& index() const { return index_; }
    FavouritesIndex& index() { return index_; }

private:
    QString libraryRoot_;
    FavouritesIndex index_;
    // The folders in the server's order, repeated ids included, as the tree shows them.
    std::vector<FavouriteFolder> shownFolders_;
    int loadedUser_ = 0;
};

} // namespace blockdock
