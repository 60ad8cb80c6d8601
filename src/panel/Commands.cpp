// Commands of the panel's controls, the keys and mouse presses the panel handles itself, and the
// search and download commands behind them.

#include "PanelController.h"

#include "AdService.h"
#include "Decimal.h"
#include "DisplayScale.h"
#include "FavouritesService.h"
#include "InfoFiles.h"
#include "MessagePump.h"
#include "PackageService.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "PromptService.h"
#include "SearchService.h"
#include "ShowLibrary.h"
#include "TabModel.h"

#include <QFileInfo>

namespace blockdock {
namespace {

constexpr std::int64_t kSearchCommandSpacingMs = 450;
constexpr int kTitleStripHeight = 30;

} // namespace

void PanelController::handleCommand(int id)
{
    // The ranges are checked before the switch, so the ids inside them never reach it.
    if (id >= kFirstCategoryButton && id <= kLastCategoryCommand) {
        selectCategory(id - kFirstCategoryButton);
        return;
    }
    if (id >= kAddBlockButton && id <= kLastFavouritesCommand) {
        services_.favourites.runCommand(id);
        return;
    }
    if (id >= kClearSearchButton && id <= kRequestedSearchCommand) {
        runSearchCommand(id);
        return;
    }
    switch (id) {
    case kCloseButton:
        hideByCloseButton();
        break;
    case kManageLibrariesButton:
        (void)services_.chooser.open();
        // Sent rather than posted, so the shown libraries are resynced as soon as the chooser
        // returns.
        send(UM_PANEL_ACTION, 6);
        break;
    case kEmptyAddBlockButton:
        services_.favourites.runCommand(kAddBlockButton);
        break;
    case kDownloadLibraryButton:
        downloadLibrary(false);
        break;
    case kUpdateNowButton:
        downloadLibrary(true);
        break;
    case kFeedbackButton:
        requests_.requestFeedback();
        break;
    case kStatisticsButton:
        requests_.postHostRequest(kRequestStatistics);
        break;
    case kReplaceButton:
        services_.favourites.startLegacyUpload();
        send(UM_FAVOURITES_EVENT, 5, 2);
        break;
    case kKeepButton:
        (void)SetOldFavouritesHandled();
        state_.forceCategoryReload = true;
        selectTab(kFavouritesTab, false);
        break;
    case kRetryButton:
        // Loaded at last: the folders are shown, not the placeholder of an empty view.
        if (services_.favourites.loadFavourites() == 1) {
            state_.forceCategoryReload = true;
            selectTab(kFavouritesTab, false);
        }
        break;
    default:
        break;
    }
}

void PanelController::runSearchCommand(int id)
{
    const std::int64_t now = clock_.nowMs();
    // The search button and requested searches clear the timestamp, so they are never dropped.
    // Both then run as an online search.
    if (id == kSearchButton || id == kRequestedSearchCommand) {
        lastSearchCommandMs_.reset();
        id = kOnlineSearchCommand;
    }
    // Commands 450 ms or less apart are dropped without updating the timestamp. For example,
    // clicks at 1000 and 1300 ms drop the second, while a click at 1500 ms is accepted.
    if (lastSearchCommandMs_ && now - *lastSearchCommandMs_ <= kSearchCommandSpacingMs)
        return;
    lastSearchCommandMs_ = now;
    switch (id) {
    case kClearSearchButton:
        view_.setSearchText(QString());
        view_.showControl(kClearSearchButton, false);
        view_.focusControl(kSearchEdit);
        break;
    case kBackButton:
        leaveSearch();
        break;
    case kLocalSearchCommand:
        runLocalSearch();
        break;
    case kOnlineSearchCommand:
        startOnlineSearch();
        break;
    default:
        break;
    }
}

// Command 2202. The panel's own ways out of search mode come here directly: the spacing of the
// search commands is for the user's clicks, and a host request must not be dropped by it.
void PanelController::leaveSearch()
{
    services_.search.clearDisplayed();
    // Pending downloads are dropped and a category reload is forced, so the browse view rebuilds
    // from the library tree.
    state_.searchState = 0;
    services_.search.dropPendingDownloads();
    state_.forceCategoryReload = true;
    setMode(PanelMode::Browse);
}

void PanelController::startOnlineSearch()
{
    const QString text = view_.searchText();
    // The same text while a search is still running is ignored, so repeated Enter presses do not
    // restart it.
    if (!services_.search.currentSearchFinished() && text == state_.lastSearchText)
        return;
    services_.search.forgetSearches();
    state_.lastSearchText = text;
    state_.searchIdle = false;
    // An empty text still records itself and marks search as not idle, but starts nothing.
    if (text.isEmpty() || !state_.root)
        return;
    services_.search.clearDisplayed();
    view_.showControl(kSearchResultList, false);
    // State 1 holds while the online search is running; the result area is repainted blank until
    // results arrive.
    state_.searchState = 1;
    view_.repaint(ScaledRect(7, 72, 747, 415));
    repaintStatusLine();
    services_.search.startOnlineSearch(text);
}

void PanelController::downloadLibrary(bool update)
{
    // The update button is hidden first, whatever happens below.
    if (update)
        post(UM_PANEL_ACTION, 7, 1);
    if (!state_.pendingLibraries.isEmpty()) {
        (void)prompts_.ask(Notice(QStringLiteral("Plinthos"), QStringLiteral("正在下载或更新，请稍候重试")));
        // When no install is actually running, the stale pending list is cleared so the next click
        // can proceed.
        if (!services_.packages.installRunning())
            state_.pendingLibraries.clear();
        return;
    }
    // Tabs up to and including the favourites tab are not downloadable libraries.
    if (!state_.root || state_.currentTab <= kFavouritesTab || !validTab(state_.currentTab))
        return;
    const QString name = currentTabText();
    state_.pendingLibraries << name;
    const LibraryRecord record = FindLibraryRecord(state_.catalogue, name);
    if (record.name.isEmpty() || record.url.isEmpty()) {
        state_.pendingLibraries.clear();
        (void)prompts_.ask(Notice(QStringLiteral("Plinthos"), QStringLiteral("下载失败，请重试")));
        return;
    }
    // A plain download always installs. An update installs only when the catalogue version is
    // newer; otherwise the name is removed and the check is run again.
    if (!update) {
        state_.downloadRequested = true;
        state_.downloadShown = true;
        services_.packages.startInstall();
    } else if (InstalledLibraryVersion(name) < DecimalToInt(record.ver)) {
        state_.downloadRequested = false;
        state_.downloadShown = true;
        services_.packages.startInstall();
    } else {
        state_.pendingLibraries.removeAll(name);
        post(UM_PANEL_ACTION, 7, 1);
    }
}

bool PanelController::handleKey(PanelKey key, bool ctrl)
{
    switch (key) {
    case PanelKey::F5:
        if (!ctrl)
            return false;
        leaveSearchIfActive();
        reloadLibraries();
        return true;
    case PanelKey::Enter:
        // Enter is consumed even when the search edit lacks focus.
        if (view_.hasFocus(kSearchEdit))
            runSearchCommand(kOnlineSearchCommand);
        return true;
    case PanelKey::Escape:
        return true;
    case PanelKey::Tab:
        if (!ctrl)
            return false;
        view_.hidePanel();
        return true;
    }
    return false;
}

void PanelController::handleMouseMove(int controlId)
{
    // Focus follows the mouse, but only for the tab list and the grid, and only when they are
    // visible and not already focused.
    if ((controlId == kTabList || controlId == kThumbnailGrid) && view_.isControlVisible(controlId) && !view_.hasFocus(controlId))
        view_.focusControl(controlId);
}

void PanelController::handleLeftPress(int x, int y)
{
    // The strip height scales with the display; at a scale factor of 1.5, presses above y = 45
    // drag the window.
    if (y < kTitleStripHeight * CurrentDisplayScale().scaleFactor) {
        view_.dragWindow();
        return;
    }
    if (searching())
        return;
    // A press on the search box area switches to search mode. The download area counts only while
    // its button is visible.
    if (Contains(ScaledRect(13, 42, 106, 65), x, y))
        setMode(PanelMode::Search);
    else if (view_.isControlVisible(kDownloadLibraryButton) && Contains(ScaledRect(333, 169, 403, 259), x, y))
        handleCommand(kDownloadLibraryButton);
}

void PanelController::handleSearchFocusChanged()
{
    if (searching())
        view_.repaint(ScaledRect(11, 39, 689, 65));
}

void PanelController::handleSearchTextChanged()
{
    view_.showControl(kClearSearchButton, !view_.searchText().isEmpty());
}

} // namespace blockdock
