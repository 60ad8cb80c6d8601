// The tab list, the category buttons and the two modes: which tab is shown, what the grid holds
// and which controls are visible.

#include "PanelController.h"

#include "AdService.h"
#include "FavouritesService.h"
#include "LibraryTree.h"
#include "MessagePump.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "SearchService.h"
#include "TabModel.h"
#include "TimerService.h"

#include <QFileInfo>

#include <algorithm>

namespace blockdock {
namespace {

// The first switch waits 100 ms. A click made while a switch is already waiting restarts the timer
// at 350 ms, so a quick run of clicks shows only the last tab.
constexpr int kFirstSwitchMs = 100;
constexpr int kLaterSwitchMs = 350;
constexpr int kTabRepaintMs = 1000;
constexpr int kFavouritesRepaintMs = 1200;
// Pause taken on the panel thread before a favourites category's grid is filled.
constexpr int kFavouritesFillPauseMs = 300;
// Top of the first button row when the favourites toolbar takes the space above it.
constexpr int kToolbarRowTop = 79;
// Top of the first button row with no toolbar.
constexpr int kPlainRowTop = 41;

constexpr int kFavouritesToolbar[] = {kAddBlockButton, kNewFolderButton, kDeleteBlockButton, kShareFavouritesButton};
constexpr int kSearchBar[] = {kSearchEdit, kSearchButton, kBackButton};

// For example, user 25 gives "25" followed by the favourites suffix.
QString FavouritesFolderName(int userId)
{
    return QString::number(userId) + kFavouritesFolderSuffix;
}

} // namespace

// Every marker is reset to -1 (not yet set). The returned value is the index of the last tab.
int PanelController::rebuildTabs()
{
    state_.tabs = TabTexts(state_.root.get());
    state_.tabMarkers.assign(static_cast<size_t>(state_.tabs.size()), -1);
    view_.setTabs(state_.tabs);
    return static_cast<int>(state_.tabs.size()) - 1;
}

void PanelController::selectTab(int index, bool markInList)
{
    if (markInList && view_.selectedTab() != index)
        view_.selectTab(index);
    state_.pendingTab = index;
    // A timer already running for kTimerShowTab is restarted, so only the latest pendingTab is
    // shown; handleTimer clears tabSwitchPending when it does so.
    timers_.start(kTimerShowTab, state_.tabSwitchPending ? kLaterSwitchMs : kFirstSwitchMs);
    state_.tabSwitchPending = true;
}

void PanelController::showFavouritesToolbar(bool show)
{
    // Before hiding the toolbar, favourites event 5 with -2 is sent synchronously.
    if (!show)
        send(UM_FAVOURITES_EVENT, 5, -2);
    for (const int id : kFavouritesToolbar)
        view_.showControl(id, show);
    state_.favouritesToolbarShown = show;
    // The toolbar changes the top of the button rows, so all 18 buttons are moved either way.
    for (int i = 0; i < kCategoryButtonCount; ++i)
        view_.moveControl(kFirstCategoryButton + i, CategoryButtonPlace(i, show ? kToolbarRowTop : kPlainRowTop));
}

void PanelController::hideCategoryButtons()
{
    for (int i = 0; i < kCategoryButtonCount; ++i) {
        view_.showControl(kFirstCategoryButton + i, false);
        // Clearing the path marks the button as hidden, which selectCategory checks for.
        state_.categoryPaths[static_cast<size_t>(i)].clear();
    }
}

void PanelController::showTab(int index)
{
    // A tab that is not in the list shows nothing rather than a tab of no name.
    if (!state_.root || !validTab(index))
        return;
    // A copy of the text is taken, because state_.tabs may be rebuilt during the calls below.
    const QString text = state_.tabs[index];
    const int previousTab = state_.currentTab;

    post(UM_PANEL_ACTION, 1, -1);
    state_.favouritesSyncState = -1;
    post(UM_FAVOURITES_EVENT, 4);
    state_.gridItems.clear();
    state_.forceCategoryReload = false;
    // The toolbar is hidden when leaving the favourites tab or when it is still up; it is shown
    // again just below if the favourites tab is the target.
    if (previousTab == kFavouritesTab || state_.favouritesToolbarShown)
        showFavouritesToolbar(false);
    if (index == kFavouritesTab) {
        showFavouritesToolbar(true);
        post(UM_PANEL_ACTION, 5, -1);
    }
    hideCategoryButtons();
    state_.selectedPath.clear();
    state_.categoryCount = 0;
    view_.showControl(kEmptyAddBlockButton, false);
    view_.showControl(kDownloadLibraryButton, false);
    timers_.start(kTimerRepaintRightEdge, kTabRepaintMs);

    if (text == kRecentlyUsedText) {
        showRecentlyUsed(index);
        return;
    }

    QString folderName = text;
    if (index == kFavouritesTab) {
        // Result 0 switches away to another tab and result 2 keeps the favourites tab current with
        // nothing shown; any other result goes on to build the tab.
        switch (services_.favourites.loadFavourites()) {
        case 0:
            state_.forceCategoryReload = true;
            state_.currentTab = kFavouritesTab;
            // Going back to the favourites tab itself would load again and again.
            selectTab(previousTab == kFavouritesTab ? kRecentlyUsedTab : previousTab, true);
            return;
        case 2:
            state_.currentTab = kFavouritesTab;
            return;
        default:
            break;
        }
        // A user id of 1 or below gives no number to build the favourites folder name from, so
        // nothing is shown and currentTab is left as it was.
        if (state_.userId <= 1)
            return;
        state_.currentTab = kFavouritesTab;
        folderName = FavouritesFolderName(state_.userId);
    }

    const QString folder = state_.root->path + u'/' + folderName;
    LibraryNode* node = FindNodeByPath(*state_.root, folder);
    // The folder must be in the tree, hold at least one category and exist on disk; otherwise the
    // empty-tab buttons are shown.
    if (node && !node->folders.empty() && QFileInfo(folder).isDir()) {
        state_.currentTab = index;
        // At most 18 buttons are filled, but categoryCount keeps the full count, and that count
        // picks a one-row or two-row grid place.
        const int shown = std::min<int>(static_cast<int>(node->folders.size()), kCategoryButtonCount);
        int toSelect = 0;
        for (int i = 0; i < shown; ++i) {
            const LibraryNode& category = *node->folders[static_cast<size_t>(i)];
            state_.categoryPaths[static_cast<size_t>(i)] = category.path;
            view_.setCategoryButton(i, category.path, category.title, CategoryTooltip(category.title));
            view_.showControl(kFirstCategoryButton + i, true);
            // The button whose path matches the pending open path is selected; otherwise the first
            // button is.
            if (category.path == state_.pendingOpenPath)
                toSelect = i;
        }
        state_.categoryCount = static_cast<int>(node->folders.size());
        // Forcing the reload makes selectCategory refill the grid even when the same button index
        // was selected in the previous tab.
        state_.forceCategoryReload = true;
        view_.moveControl(kThumbnailGrid, CategoryGridPlace(state_.categoryCount, index == kFavouritesTab));
        selectCategory(toSelect);
    } else {
        state_.categoryCount = 0;
        view_.showControl(kThumbnailGrid, false);
        // An empty favourites tab offers adding a block; an empty library tab offers downloading
        // the library.
        view_.showControl(index == kFavouritesTab ? kEmptyAddBlockButton : kDownloadLibraryButton, true);
        state_.selectedPath = folder;
        state_.currentTab = index;
    }
    // Action 7 gets 1 for the recently-used and favourites tabs and 0 for library tabs.
    post(UM_PANEL_ACTION, 7, index <= kFavouritesTab ? 1 : 0);
    state_.pendingOpenPath.clear();
    if (index == kFavouritesTab)
        timers_.start(kTimerRepaintFavourites, kFavouritesRepaintMs);
}

void PanelController::showRecentlyUsed(int index)
{
    // The recently-used tab shows the root's own files, and categoryCount here holds their number
    // rather than a category count.
    state_.selectedPath = state_.root->path;
    QStringList paths;
    for (const auto& file : state_.root->files) {
        state_.gridItems.push_back({false, file->title, file->path, file->description});
        paths << file->path;
    }
    state_.categoryCount = static_cast<int>(state_.gridItems.size());
    if (state_.categoryCount > 0) {
        view_.moveControl(kThumbnailGrid, FullGridPlace());
        view_.showControl(kThumbnailGrid, true);
        view_.fillGrid(paths);
    } else {
        view_.showControl(kThumbnailGrid, false);
    }
    state_.currentTab = index;
    post(UM_PANEL_ACTION, 7, 1);
    state_.pendingOpenPath.clear();
}

void PanelController::selectCategory(int index)
{
    if (index < 0 || index >= kCategoryButtonCount)
        return;
    const QString path = state_.categoryPaths[static_cast<size_t>(index)];
    if (path.isEmpty())
        return;  // a hidden button
    // Choosing the button that is already selected does nothing unless a reload is forced.
    if (index == state_.selectedCategory && !state_.forceCategoryReload)
        return;
    post(UM_PANEL_ACTION, 5, -1);
    state_.forceCategoryReload = false;
    if (state_.selectedCategory >= 0)
        view_.setCategorySelected(state_.selectedCategory, false);
    view_.setCategorySelected(index, true);
    state_.selectedCategory = index;
    state_.selectedPath = path;

    const bool favourites = inFavouritesTab();
    // A favourites folder must open first. If it does not, the button selection and selectedPath
    // have already moved but the grid keeps its old items.
    if (favourites && !services_.favourites.openFavouriteFolder(path))
        return;
    state_.gridItems.clear();
    // An ad tile is added only on library tabs, after the two fixed tabs, and only when the ad
    // service has an ad for the tab.
    const bool adTile = !favourites && state_.currentTab > kFavouritesTab && services_.ads.hasAd(currentTabText());
    if (adTile)
        state_.gridItems.push_back({true, {}, {}, {}});
    int blocks = 0;
    if (LibraryNode* category = state_.root ? FindNodeByPath(*state_.root, path) : nullptr) {
        for (const auto& file : category->files)
            state_.gridItems.push_back({false, file->title, file->path, file->description});
        // blocks counts the files only, not the ad tile.
        blocks = static_cast<int>(category->files.size());
    }
    state_.categoryCount = blocks;

    // An empty category hides the grid and shows the add button on the favourites tab or the
    // download button elsewhere.
    if (blocks == 0) {
        post(UM_PANEL_ACTION, 1, -1);
        view_.showControl(kEmptyAddBlockButton, favourites);
        view_.showControl(kDownloadLibraryButton, !favourites);
        view_.showControl(kThumbnailGrid, false);
        view_.repaintAll();
        return;
    }
    if (favourites)
        clock_.pause(kFavouritesFillPauseMs);
    // The first block is selected, which skips the ad tile at index 0 when there is one.
    showCategoryGrid(adTile ? 1 : 0);
}

void PanelController::reopenSelectedCategory()
{
    selectCategory(state_.selectedCategory);
}

void PanelController::showCategoryGrid(int firstItem)
{
    QStringList paths;
    for (const GridItem& item : state_.gridItems)
        paths << item.path;
    view_.showControl(kThumbnailGrid, true);
    view_.fillGrid(paths);
    // firstItem is 0, or 1 when an ad tile takes index 0.
    view_.selectGridItem(firstItem);
    post(UM_PANEL_ACTION, 1, 0);
}

// The ad refresh has ended. An open library category whose ad came or went is filled again, so
// its tile follows what the server has just sent.
void PanelController::adsRefreshed()
{
    // The check runs only when a library category with blocks is being browsed.
    if (searching() || state_.currentTab <= kFavouritesTab || state_.selectedPath.isEmpty() || state_.categoryCount == 0)
        return;
    // The tile's presence is compared with whether the tab has an ad now; the grid is refilled
    // only when they differ.
    const bool shown = !state_.gridItems.empty() && state_.gridItems.front().adTile;
    if (shown == services_.ads.hasAd(currentTabText()))
        return;
    state_.forceCategoryReload = true;
    selectCategory(state_.selectedCategory);
}

void PanelController::setMode(PanelMode target)
{
    post(UM_PANEL_ACTION, 1, -1);
    // Action 7 gets 1 in search mode and on the recently-used and favourites tabs, and 0
    // otherwise.
    post(UM_PANEL_ACTION, 7, (state_.currentTab == kRecentlyUsedTab || inFavouritesTab() || target == PanelMode::Search) ? 1 : 0);

    // Entering search hides every browse control and shows the search bar. The clear button
    // appears only when the search edit already holds text.
    if (target == PanelMode::Search && !searching()) {
        if (inFavouritesTab())
            showFavouritesToolbar(false);
        view_.moveControl(kThumbnailGrid, FullGridPlace());
        view_.showControl(kThumbnailGrid, false);
        for (int i = 0; i < kCategoryButtonCount; ++i)
            view_.showControl(kFirstCategoryButton + i, false);
        for (const int id : {kEmptyAddBlockButton, kDownloadLibraryButton, kTabList, kManageLibrariesButton})
            view_.showControl(id, false);
        for (const int id : kSearchBar)
            view_.showControl(id, true);
        view_.showControl(kClearSearchButton, !view_.searchText().isEmpty());
        services_.search.clearDisplayed();
        state_.searchIdle = true;
        state_.panelMode = PanelMode::Search;
        view_.focusControl(kSearchEdit);
    } else if (target == PanelMode::Browse && searching()) {
        for (const int id : kSearchBar)
            view_.showControl(id, false);
        view_.showControl(kSearchResultList, false);
        view_.showControl(kClearSearchButton, false);
        if (inFavouritesTab())
            showFavouritesToolbar(true);
        state_.panelMode = PanelMode::Browse;
        view_.setSearchText(QString());
        view_.showControl(kTabList, true);
        view_.showControl(kManageLibrariesButton, true);
        if (!state_.selectedPath.isEmpty())
            timers_.start(kTimerRebuildTabs, kTabsRebuildDelayMs);
        state_.searchIdle = false;
    }
}

void PanelController::leaveSearchIfActive()
{
    if (searching())
        leaveSearch();
}

void PanelController::openPendingPath()
{
    if (!state_.root || state_.pendingOpenPath.isEmpty())
        return;
    // The host may write either separator.
    state_.pendingOpenPath.replace(u'\\', u'/');
    // A favourites path needs a numbered user whose favourites were opened last. Otherwise the
    // user is remembered and the favourites are loaded; when that returns 1 for a numbered user,
    // the call repeats once, and this time the remembered user matches.
    if (state_.pendingOpenPath.contains(u'/' + kFavouritesText)) {
        if (state_.userId < 2 || state_.favouritesUser != state_.userId) {
            state_.favouritesUser = state_.userId;
            if (services_.favourites.loadFavourites() == 1 && state_.userId >= 2)
                openPendingPath();
            return;
        }
        state_.forceCategoryReload = true;
        // For example, "/我的收藏/x" becomes "/25_收藏/x" for user 25.
        state_.pendingOpenPath.replace(kFavouritesText, FavouritesFolderName(state_.userId));
    }
    // The pending path is relative to the root, so the root's path is put in front of it.
    state_.pendingOpenPath = state_.root->path + state_.pendingOpenPath;
    LibraryNode* node = FindNodeByPath(*state_.root, state_.pendingOpenPath);
    if (!node)
        return;
    // selectedPath is cleared before leaving search, so leaving does not schedule a tab rebuild.
    if (searching()) {
        state_.selectedPath.clear();
        leaveSearch();
    }
    const LibraryNode* root = state_.root.get();
    // The tab is the node itself when it is a child of the root, or its parent when it is a
    // grandchild; anything deeper opens no tab.
    const LibraryNode* top = node->parent == root ? node : (node->parent && node->parent->parent == root ? node->parent : nullptr);
    if (!top)
        return;
    int index = -1;
    if (top->title == kFavouritesText)
        index = kFavouritesTab;
    else if (top->title == kRecentlyUsedText)
        index = kRecentlyUsedTab;
    else
        index = FindTabIndex(state_.tabs, top->title);
    // A title not in the tab list gives -1, and no tab is selected.
    if (index >= 0)
        selectTab(index, true);
}

} // namespace blockdock
