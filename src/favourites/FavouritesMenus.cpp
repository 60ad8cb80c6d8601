// The context menus of blocks and folders (UM_FAVOURITES_EVENT codes 8 to 11) and the commands of
// the favourites toolbar.

#include "CloudFavourites.h"

#include "FavouritesDialogs.h"
#include "FavouritesPanel.h"
#include "HostRequests.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "ShareFavourites.h"

#include <QFileInfo>

namespace blockdock {
namespace {

// Command ids of the popup-menu items. The popup's return value is compared with them, and any
// other value falls to default and does nothing.
constexpr int kRenameItem = 2000;
constexpr int kDeleteItem = 2001;
constexpr int kMoveItem = 2002;
constexpr int kCollectItem = 1000;

// Event codes that menuEvent dispatches. Codes 10 and 11 are posted by the menus in this file and
// come back through menuEvent.
constexpr int kBlockMenu = 8;
constexpr int kFolderMenu = 9;
constexpr int kDeleteFolderEvent = 10;
constexpr int kMoveBlockEvent = 11;
// Action codes sent with UM_PANEL_ACTION, which the panel uses to start a folder or block rename.
constexpr int kRenameFolderAction = 2;
constexpr int kRenameBlockAction = 4;

} // namespace

// Block and move events read the row from the low 32 bits of lParam, so an lParam of 0xFFFFFFFF
// becomes row -1. Folder events pass the whole lParam on as the button id.
void CloudFavourites::menuEvent(int code, std::int64_t lParam)
{
    // Rows arrive as signed 32-bit values; folder buttons by their command id.
    const int row = static_cast<std::int32_t>(lParam);
    switch (code) {
    case kBlockMenu:
        blockMenu(row);
        break;
    case kFolderMenu:
        folderMenu(lParam);
        break;
    case kDeleteFolderEvent:
        deleteFolder(lParam);
        break;
    case kMoveBlockEvent:
        moveBlock(row);
        break;
    default:
        break;
    }
}

void CloudFavourites::runCommand(int command)
{
    // Each toolbar button runs one action. Ids that are not listed are ignored.
    switch (command) {
    case kAddBlockButton:
        addBlocksFromFiles();
        break;
    case kNewFolderButton:
        createFolder();
        break;
    case kDeleteBlockButton:
        deleteSelectedBlock();
        break;
    case kShareFavouritesButton:
        ShareFavourites(*state_, *requests_, dialogs_);
        break;
    default:
        break;
    }
}

void CloudFavourites::blockMenu(int row)
{
    // On the favourites tab the menu offers rename, delete and move, with an id-0 entry without
    // text between rename and delete. Rename and move are posted as messages and carry the row.
    if (state_->currentTab == kFavouritesTab) {
        const std::vector<MenuItem> items{{kRenameItem, QStringLiteral("重命名")},
                                          {0, {}},
                                          {kDeleteItem, QStringLiteral("删除")},
                                          {kMoveItem, QStringLiteral("移动")}};
        switch (dialogs_.popupMenu(items)) {
        case kRenameItem:
            panel_.post({UM_PANEL_ACTION, kRenameBlockAction, row});
            break;
        case kDeleteItem:
            deleteSelectedBlock();
            break;
        case kMoveItem:
            panel_.post({UM_FAVOURITES_EVENT, kMoveBlockEvent, row});
            break;
        default:
            break;
        }
        return;
    }
    // Only library tabs after the favourites tab can collect. Tabs before it and search results
    // get no menu at all.
    if (state_->currentTab <= kFavouritesTab || state_->panelMode == PanelMode::Search)
        return;
    // Row 0 gets no menu when the first grid item is an ad tile. The empty check keeps front()
    // from being called on an empty grid.
    const bool adTile = row == 0 && !state_->gridItems.empty() && state_->gridItems.front().adTile;
    if (!adTile && dialogs_.popupMenu({{kCollectItem, QStringLiteral("收藏图块")}}) == kCollectItem)
        collectFromLibrary(row);
}

void CloudFavourites::collectFromLibrary(int row)
{
    // Each check below returns silently. They run in order: tree and row range, then a real block
    // that is in the tree and on disk, then sign-in, then migration.
    if (!state_->root || row < 0 || row >= static_cast<int>(state_->gridItems.size()))
        return;
    // A copy of the item, so it stays valid even if gridItems changes during the sign-in or
    // migration steps.
    const GridItem item = state_->gridItems[static_cast<size_t>(row)];
    if (item.adTile || item.path.isEmpty() || !blockNode(item.path) || !QFileInfo::exists(item.path))
        return;
    // A userId of 1 or less counts as signed out, and a sign-in answer of 1 or less stops here as
    // well.
    if (state_->userId <= 1 && requests_->requestSignIn() <= 1)
        return;
    if (checkMigration() == 0)
        return;
    // afterCollecting runs only when collectBlock names the folder the block went to. Its result
    // is ignored.
    if (const std::optional<QString> folder = collectBlock(item.title, item.path))
        (void)controller_->afterCollecting(item.path, *folder);
}

void CloudFavourites::folderMenu(std::int64_t button)
{
    // Folder buttons have a menu only on the favourites tab. Both choices post the same button id,
    // which deleteFolder later receives through menuEvent code 10.
    if (state_->currentTab != kFavouritesTab)
        return;
    const std::vector<MenuItem> items{{kRenameItem, QStringLiteral("重命名")}, {0, {}}, {kDeleteItem, QStringLiteral("删除")}};
    switch (dialogs_.popupMenu(items)) {
    case kRenameItem:
        panel_.post({UM_PANEL_ACTION, kRenameFolderAction, button});
        break;
    case kDeleteItem:
        panel_.post({UM_FAVOURITES_EVENT, kDeleteFolderEvent, button});
        break;
    default:
        break;
    }
}

} // namespace blockdock
