// The panel's timers: deferred actions, start-up retries and the hourly catalogue refresh.

#include "PanelController.h"

#include "CatalogueService.h"
#include "DisplayScale.h"
#include "FavouritesService.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "SearchService.h"
#include "Settings.h"
#include "TabModel.h"
#include "TimerService.h"

namespace blockdock {
namespace {

// A retry timer is started once, on the first tick that finds the libraries not yet loaded, and
// then keeps firing at this interval.
constexpr int kStartRetryMs = 300;
constexpr int kStartClassTries = 5;
constexpr int kStartSearchTries = 4;
// Width in design units of the strip at the right edge that is repainted after a tab switch.
constexpr int kRightEdgeStrip = 35;

// Hours in which the refresh goes ahead only about one time in ten.
bool IsThinnedHour(int hour)
{
    // Hours of the local clock, 0 to 23.
    return hour == 9 || hour == 10 || hour == 14 || hour == 15;
}

} // namespace

// Timers meant to fire once stop themselves before they act. The sync-status timer keeps running
// until the favourites service reports 0 or 2, and the start-up and refresh timers decide for
// themselves when to stop.
void PanelController::handleTimer(int id)
{
    switch (id) {
    case kTimerDownloadStatus:
        timers_.stop(id);
        // The download state goes back to 0 (none) before the view and the panel are told.
        state_.downloadState = 0;
        send(UM_DOWNLOAD_PROGRESS, 5);
        post(UM_PANEL_ACTION, 7, 0);
        break;
    case kTimerStartClass:
        handleStartClassTimer();
        break;
    case kTimerStartSearch:
        handleStartSearchTimer();
        break;
    case kTimerCatalogueParse:
        timers_.stop(id);
        ParseCatalogue(state_.catalogue, QString(), libraryRoot());
        post(UM_PANEL_ACTION, 19);
        break;
    case kTimerCatalogueRefresh:
        handleCatalogueRefreshTimer();
        break;
    case kTimerAutoDownload:
        timers_.stop(id);
        // Only in search mode; elsewhere the tick is dropped.
        if (searching())
            services_.search.autoDownloadPaintedRows();
        break;
    case kTimerRepaintRightEdge: {
        timers_.stop(id);
        const int strip = Scaled(kRightEdgeStrip);
        // For example, at scale 1.5 the strip is 52 pixels, so an 800-pixel-wide client repaints x
        // 748 to 800 over its full height.
        view_.repaint({view_.clientWidth() - strip, 0, strip, view_.clientHeight()});
        break;
    }
    case kTimerMissingFavourites:
        timers_.stop(id);
        services_.favourites.fetchQueuedFiles(inFavouritesTab());
        break;
    case kTimerShowStartLibrary:
        timers_.stop(id);
        showLibrary(state_.startClass);
        break;
    case kTimerSyncStatus:
        // Any other status leaves the timer running, so the status is polled again on the next
        // tick.
        switch (services_.favourites.querySyncStatus()) {
        case 0:
            timers_.stop(id);
            post(UM_FAVOURITES_EVENT, 6);
            break;
        case 2:
            timers_.stop(id);
            post(UM_FAVOURITES_EVENT, 7);
            break;
        default:
            break;
        }
        break;
    case kTimerRebuildTabs:
        timers_.stop(id);
        post(UM_PANEL_ACTION, 0);
        break;
    case kTimerShowTab:
        timers_.stop(id);
        // Clearing the flag lets the next selectTab use the shorter first delay.
        state_.tabSwitchPending = false;
        showTab(state_.pendingTab);
        break;
    case kTimerRepaintFavourites:
        timers_.stop(id);
        view_.repaintAll();
        break;
    default:
        break;
    }
}

void PanelController::handleStartClassTimer()
{
    // The tick count lives on the controller and is not reset here, so each try counts towards the
    // limit.
    ++startClassTicks_;
    if (state_.librariesLoaded) {
        timers_.stop(kTimerStartClass);
        // Only a start class naming the favourites is opened here; any other start class stays in
        // startClass.
        if (state_.startClass.contains(kFavouritesText)) {
            state_.pendingOpenPath = state_.startClass;
            state_.startClass.clear();
            openPendingPath();
        }
    } else if (startClassTicks_ >= kStartClassTries) {
        timers_.stop(kTimerStartClass);
    } else if (startClassTicks_ == 1) {
        timers_.start(kTimerStartClass, kStartRetryMs);
    }
}

void PanelController::handleStartSearchTimer()
{
    ++startSearchTicks_;
    if (state_.librariesLoaded) {
        timers_.stop(kTimerStartSearch);
        if (!state_.startSearch.isEmpty()) {
            setMode(PanelMode::Search);
            view_.setSearchText(state_.startSearch);
            // The start search is run as if the requested-search command had been raised, once the
            // search text is in place.
            handleCommand(kRequestedSearchCommand);
        }
    } else if (startSearchTicks_ >= kStartSearchTries) {
        // The search gives up one tick sooner than the start class, on tick 4.
        timers_.stop(kTimerStartSearch);
    } else if (startSearchTicks_ == 1) {
        timers_.start(kTimerStartSearch, kStartRetryMs);
    }
}

void PanelController::handleCatalogueRefreshTimer()
{
    // A draw above 9 lets the chance pass; the timer then fires again an hour later.
    if (IsThinnedHour(clock_.localHour()) && clock_.randomBelow100() > 9)
        return;
    // The refresh timer is stopped only when this chance goes ahead. The refresh itself starts
    // only when the network setting is non-zero.
    timers_.stop(kTimerCatalogueRefresh);
    if (settings_.requestNetwork() != 0)
        services_.catalogue.startRefresh();
}

} // namespace blockdock
