// UM_PANEL_ACTION: block actions and panel refresh, posted by the controls, the workers and the
// panel itself.

#include "PanelController.h"

#include "AdService.h"
#include "Decimal.h"
#include "FavouritesService.h"
#include "FileOps.h"
#include "HostRequests.h"
#include "InfoFiles.h"
#include "LibraryTree.h"
#include "MessagePump.h"
#include "PathNames.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "PromptService.h"
#include "RecentList.h"
#include "SafeName.h"
#include "SearchService.h"
#include "ShowList.h"
#include "TabModel.h"
#include "TimerService.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>

namespace blockdock {
namespace {

constexpr int kAutoDownloadMs = 700;
constexpr qint64 kBrokenDownloadBytes = 1024;

bool IsPresent(int rowState)
{
    return rowState == 0 || rowState == 1 || rowState == 4;
}

} // namespace

void PanelController::handlePanelAction(int code, std::int64_t lParam)
{
    // Indices and rows arrive as signed 32-bit values.
    const int index = static_cast<std::int32_t>(lParam);
    switch (code) {
    case 0:
        rebuildTabsAndReselect();
        break;
    case 1:
        setStatusBlock(index);
        break;
    case 2:
        renameFavouriteFolder(index);
        break;
    case 3:
        insertBlock(index);
        break;
    case 4:
        renameFavouriteBlock(index);
        break;
    case 5:
        // Posted by setStatusBlock: 0 enables the delete button, -1 disables it.
        view_.enableControl(kDeleteBlockButton, index >= 0);
        break;
    case 6:
        if (view_.isPanelVisible())
            resyncShownLibraries();
        break;
    case 7:
        // downloadLibrary posts this code with 1 to hide the update button; any other value runs
        // the check.
        checkForUpdate(index != 0);
        break;
    case 8:
        if (!state_.pendingOpenPath.isEmpty())
            openPendingPath();
        break;
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
        // These row codes go to the search service with the untruncated lParam.
        services_.search.rowAction(code, lParam);
        break;
    case 10:
        collectSearchResult(index);
        break;
    case 11:
        insertSearchResult(index);
        break;
    case 17:
        if (searching()) {
            // Only while searching does this repaint the search strip and the status line after
            // the results change; runLocalSearch posts this code.
            view_.repaint(ScaledRect(11, 39, 689, 65));
            repaintStatusLine();
        }
        break;
    case 18:
        services_.search.rememberPaintedRow(index);
        // The delay restarts with each painted row, so automatic downloads begin only after
        // painting has paused for 700 ms.
        timers_.start(kTimerAutoDownload, kAutoDownloadMs);
        break;
    case 19:
        refreshTabMarkers();
        break;
    case 20:
        services_.search.rowAction(code, lParam);
        // The search service sees the code first; lParam is then treated as the ticket of the
        // online search that ended.
        localSearchFallback(index);
        break;
    case 21:
        if (validTab(index))
            selectTab(index, false);
        break;
    case 22:
        clickGridItem(index);
        break;
    default:
        break;
    }
}

void PanelController::rebuildTabsAndReselect()
{
    if (state_.root) {
        rebuildTabs();
        view_.showControl(kManageLibrariesButton, true);
        // Markers are refreshed only after the tabs are rebuilt, because refreshTabMarkers sizes
        // its list from state_.tabs.
        post(UM_PANEL_ACTION, 19);
    }
    showFavouritesToolbar(inFavouritesTab());
    LibraryNode* node = state_.root && !state_.selectedPath.isEmpty() ? FindNodeByPath(*state_.root, state_.selectedPath) : nullptr;
    // A selection that no longer exists, or one that is the root itself, falls back to the
    // recently used tab with a forced reload.
    if (!node || node == state_.root.get()) {
        state_.forceCategoryReload = true;
        selectTab(kRecentlyUsedTab, true);
    } else {
        // The pending path is built from titles: a node one level below the root gives "/title",
        // and one two levels below gives "/parent/title".
        if (node->parent == state_.root.get())
            state_.pendingOpenPath = u'/' + node->title;
        else if (node->parent && node->parent->parent == state_.root.get())
            state_.pendingOpenPath = u'/' + node->parent->title + u'/' + node->title;
        openPendingPath();
    }
    state_.librariesLoaded = true;
}

void PanelController::repaintStatusLine()
{
    view_.repaint(ScaledRect(9, 424, 540, 450));
    view_.repaint(ScaledRect(568, 427, 760, 447));
}

void PanelController::setStatusBlock(std::int64_t lParam)
{
    const int index = static_cast<int>(lParam);
    bool valid = false;
    // -1 clears the name and still repaints. An out-of-range index returns before any repaint,
    // leaving the old name shown.
    if (index == -1) {
        state_.statusBlockName.clear();
    } else if (searching()) {
        if (index < 0 || index >= services_.search.rowCount())
            return;
        state_.statusBlockName = services_.search.row(index).name;
        valid = true;
    } else {
        if (index < 0 || index >= static_cast<int>(state_.gridItems.size()))
            return;
        state_.statusBlockName = state_.gridItems[static_cast<size_t>(index)].title;
        valid = true;
    }
    // In the favourites tab the delete button follows whether a valid block is now named (see code
    // 5).
    if (inFavouritesTab())
        post(UM_PANEL_ACTION, 5, valid ? 0 : -1);
    repaintStatusLine();
}

void PanelController::insertBlock(int index)
{
    if (!state_.root || !requests_.hostAlive() || index < 0 || index >= static_cast<int>(state_.gridItems.size()))
        return;
    // The item is copied, so changes to gridItems made by the calls below cannot affect the path
    // being inserted.
    const GridItem item = state_.gridItems[static_cast<size_t>(index)];
    // The press that began the double-click has opened the ad already (code 22); opening it
    // again would show the page twice.
    if (item.adTile)
        return;
    if (item.path.isEmpty())
        return;
    // A favourites block whose file is still downloading is not inserted; the host's text is
    // left alone then, as nothing follows it.
    if (requests_.insertCode() == kRequestInsert && inFavouritesTab() && !QFileInfo::exists(item.path)) {
        (void)prompts_.ask(Question(QStringLiteral("插入图块"), QStringLiteral("文件未下载，请稍后"), {}, QStringLiteral("确定"),
                                    QStringLiteral("取消")));
        // Event 0 asks the favourites service to fetch the file, unless a file download is already
        // queued.
        if (!services_.favourites.isFileDownloadQueued())
            post(UM_FAVOURITES_EVENT, 0, index);
        return;
    }
    requests_.requestInsert(item.path);
    LibraryNode block;
    block.title = item.title;
    block.path = item.path;
    block.description = item.description;
    // The inserted block is recorded in the recent list under the tab it came from.
    AddRecent(*state_.root, state_.currentTab, block);
}

void PanelController::clickGridItem(int index)
{
    if (!state_.root || !requests_.hostAlive())
        return;
    // Only a press on the first tile opens an ad, and only when that tile is the ad tile.
    if (index == 0 && !state_.gridItems.empty() && state_.gridItems.front().adTile)
        services_.ads.openAd(currentTabText());
}

void PanelController::insertSearchResult(int row)
{
    SearchService& search = services_.search;
    if (!view_.isControlVisible(kSearchResultList) || row < 0 || row >= search.rowCount())
        return;
    const SearchRow result = search.row(row);
    // States 0, 1 and 4 mean the file is already local, so the press inserts it.
    if (IsPresent(result.state)) {
        if (!state_.root || !requests_.hostAlive() || !QFileInfo::exists(result.localPath))
            return;
        // A file this small is a broken download: fetch it again.
        if (QFileInfo(result.localPath).size() < kBrokenDownloadBytes) {
            // After the file is removed, the row goes to state 5, so the next press on it enqueues
            // a fresh download below.
            QFile::remove(result.localPath);
            search.setRowState(row, 5);
            search.redrawRow(row);
            return;
        }
        requests_.requestInsert(result.localPath);
        AddRecentSearchResult(*state_.root, state_.currentTab, result.localPath, result.name);
    } else if (result.state == 2) {
        // A press on a state-2 row that is still queued only switches off its automatic download;
        // a row that is no longer queued drops to state 5.
        if (search.isQueued(row)) {
            search.setAutoDownload(row, false);
            search.redrawRow(row);
        } else {
            search.setRowState(row, 5);
        }
    } else if (result.state == 5) {
        search.setAutoDownload(row, false);
        if (search.enqueueBlockDownload(row)) {
            search.redrawRow(row);
            // Code 15 goes to the search service, which handles the newly queued download.
            post(UM_PANEL_ACTION, 15);
        }
    }
}

void PanelController::collectSearchResult(int row)
{
    SearchService& search = services_.search;
    if (!view_.isControlVisible(kSearchResultList) || row < 0 || row >= search.rowCount())
        return;
    const SearchRow result = search.row(row);
    // Only rows in state 0 or 4 can be collected.
    if (result.state != 0 && result.state != 4)
        return;
    // A user id of 1 or less triggers the sign-in request, and a result of 1 or less aborts.
    if (state_.userId <= 1 && requests_.requestSignIn() <= 1)
        return;
    if (services_.favourites.checkMigration() == 0)
        return;
    // The name as the row shows it: a server result's file name ends in ".dwg", whose dot a
    // favourites name may not hold.
    const std::optional<QString> folder = services_.favourites.collectBlock(BlockNameFromFileName(result.name), result.localPath);
    // The row turns to state 1 only when the user stays in search. Accepting the prompt switches
    // to the favourites tab instead, so the row is not redrawn.
    if (folder && !afterCollecting(result.localPath, *folder)) {
        search.setRowState(row, 1);
        search.redrawRow(row);
    }
}

bool PanelController::afterCollecting(const QString& blockPath, const QString& folder)
{
    services_.search.markCollected(blockPath);
    // false when the user closes the prompt instead of choosing to view the favourites.
    if (!prompts_.ask(Question(QStringLiteral("收藏图块"), QStringLiteral("图块收藏成功"), {}, QStringLiteral("查看收藏"),
                               QStringLiteral("关闭"))))
        return false;
    // With userId 42 and folder "Doors" this gives libraryRoot()/42 + suffix + /Doors, which the
    // forced reload of the favourites tab then opens.
    state_.pendingOpenPath = libraryRoot() + u'/' + QString::number(state_.userId) + kFavouritesFolderSuffix + u'/' + folder;
    leaveSearchIfActive();
    state_.forceCategoryReload = true;
    selectTab(kFavouritesTab, true);
    return true;
}

void PanelController::renameFavouriteFolder(std::int64_t button)
{
    // lParam names the button by its command id.
    const std::int64_t index = button - kFirstCategoryButton;
    if (!state_.root || index < 0 || index >= kCategoryButtonCount)
        return;
    const QString path = state_.categoryPaths[static_cast<size_t>(index)];
    const LibraryNode* node = path.isEmpty() ? nullptr : FindNodeByPath(*state_.root, path);
    // node->parent excludes the root. selectedPath must contain the suffix without its first
    // character, which limits renaming to favourites folders.
    if (node && node->parent && inFavouritesTab() && !searching() && state_.selectedPath.contains(kFavouritesFolderSuffix.mid(1)))
        services_.favourites.renameFolder(path);
}

void PanelController::renameFavouriteBlock(int index)
{
    if (!inFavouritesTab() || searching() || !state_.selectedPath.contains(kFavouritesFolderSuffix.mid(1)))
        return;
    if (index < 0 || index >= static_cast<int>(state_.gridItems.size()) || state_.gridItems[static_cast<size_t>(index)].adTile)
        return;
    GridItem& item = state_.gridItems[static_cast<size_t>(index)];
    const QString renamed = services_.favourites.renameBlock(item.path);
    // An empty result means nothing was renamed, so the grid item keeps its old path.
    if (renamed.isEmpty())
        return;
    item.path = renamed;
    item.title = FileTitleFromPath(renamed, false);
    view_.renameGridItem(index, renamed);
    state_.statusBlockName = item.title;
    repaintStatusLine();
}

void PanelController::resyncShownLibraries()
{
    if (!state_.root)
        return;
    LibraryNode& root = *state_.root;
    QStringList names;
    int counted = 0;
    for (const ShownLibrary& shown : ReadShowList(root.path)) {
        // The cap counts only names that pass IsLibraryName, duplicates included, so a repeated
        // name still uses up a slot.
        if (counted >= kMaxShownLibraries)
            break;
        // Only a plain folder name that the root does not use itself may reach the disk.
        if (!IsLibraryName(shown.name))
            continue;
        ++counted;
        const QString folder = root.path + u'/' + shown.name;
        if (!QFileInfo::exists(folder))
            MakeDirs(folder);
        if (!names.contains(shown.name))
            names << shown.name;
    }

    std::unique_ptr<LibraryNode> favourites;
    std::map<QString, std::unique_ptr<LibraryNode>> kept;
    // Each folder moved out here leaves a null pointer behind, so root.folders is cleared below
    // before it is refilled.
    for (auto& folder : root.folders) {
        if (folder->title == kFavouritesText)
            favourites = std::move(folder);
        else if (names.contains(folder->title) && !kept.count(folder->title))
            kept[folder->title] = std::move(folder);
    }
    root.folders.clear();
    // The favourites folder always comes first, and the rest follow the order of the show list.
    if (favourites)
        root.folders.push_back(std::move(favourites));
    for (const QString& name : names) {
        auto it = kept.find(name);
        const QString folder = root.path + u'/' + name;
        if (it != kept.end())
            root.folders.push_back(std::move(it->second));
        else if (QFileInfo(folder).isDir())  // a missing folder would make it reload everything
            ReloadSection(state_.root, folder, timers_, *this);
    }
    // The tabs are rebuilt after a delay rather than at once; markers are refreshed now.
    timers_.start(kTimerRebuildTabs, kTabsRebuildDelayMs);
    post(UM_PANEL_ACTION, 19);
}

void PanelController::checkForUpdate(bool hide)
{
    // The check is skipped while any library is pending or a download is shown, and whenever hide
    // is set. In those cases the update button is hidden if it was visible.
    const bool check = !hide && state_.categoryCount > 0 && state_.root && validTab(state_.currentTab)
                       && state_.pendingLibraries.isEmpty() && !state_.downloadShown;
    if (!check) {
        if (state_.updateAvailable) {
            state_.updateAvailable = false;
            view_.showControl(kUpdateNowButton, false);
            repaintStatusLine();
        }
        return;
    }
    if (state_.downloadState != 0) {
        timers_.stop(kTimerDownloadStatus);
        state_.downloadState = 0;
        // Sent rather than posted, so the download display is reset before the catalogue is
        // consulted.
        send(UM_DOWNLOAD_PROGRESS, 5);
    }
    const LibraryRecord record = FindLibraryRecord(state_.catalogue, currentTabText());
    state_.updateAvailable = !record.name.isEmpty() && !record.url.isEmpty()
                             && InstalledLibraryVersion(record.name) < DecimalToInt(record.ver);
    // The flag is kept during search, but the button stays hidden until search ends.
    view_.showControl(kUpdateNowButton, state_.updateAvailable && !searching());
    repaintStatusLine();
}

void PanelController::refreshTabMarkers()
{
    if (!state_.root)
        return;
    // New entries start at -1 so their first marker always differs from it and gets pushed to the
    // view. Entries that already exist keep their values.
    state_.tabMarkers.resize(static_cast<size_t>(state_.tabs.size()), -1);
    for (int i = 0; i < state_.tabs.size(); ++i) {
        const int marker = TabMarker(*state_.root, state_.catalogue, state_.tabs[i]);
        if (state_.tabMarkers[static_cast<size_t>(i)] != marker) {
            state_.tabMarkers[static_cast<size_t>(i)] = marker;
            view_.setTabMarker(i, marker);
        }
    }
}

void PanelController::localSearchFallback(int ticket)
{
    // The local search runs only when the finished online search is still the current one and the
    // state is still 2. The ticket is forgotten in every case.
    if (ticket == services_.search.currentTicket() && state_.searchState == 2)
        runLocalSearch();
    services_.search.forgetTicket(ticket);
}

void PanelController::runLocalSearch()
{
    state_.searchState = 0;
    std::vector<SearchRow> rows;
    if (state_.root) {
        for (const LibraryNode* block : FindBlocksByName(*state_.root, state_.lastSearchText)) {
            std::optional<SearchRow> row = LocalResultRow(*block);
            if (!row)
                continue;
            // Blocks found inside favourites, or already collected, are shown in state 1.
            if (row->className == kFavouritesText || services_.search.isCollected(block->path))
                row->state = 1;
            rows.push_back(std::move(*row));
        }
    }
    if (!rows.empty())
        services_.search.showResults(rows);
    else
        state_.searchState = 3;
    post(UM_PANEL_ACTION, 17);
}

} // namespace blockdock
