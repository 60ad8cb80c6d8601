// UM_FAVOURITES_EVENT and UM_DOWNLOAD_PROGRESS: what the favourites code and the install worker
// report to the panel.

#include "PanelController.h"

#include "Decimal.h"
#include "FavouritesService.h"
#include "InfoFiles.h"
#include "MessagePump.h"
#include "PackageService.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "SearchService.h"
#include "TabModel.h"
#include "TimerService.h"

#include <algorithm>

namespace blockdock {
namespace {

// Delay before queued missing favourite files are fetched; each new queued row restarts it.
constexpr int kMissingFilesMs = 700;
// How long the install result stays in the status line.
constexpr int kDownloadStatusMs = 3000;
// Progress starts at 8 percent; the download fills up to 60 and extraction the rest up to 100.
constexpr int kProgressStart = 8;
constexpr std::int64_t kExtractionUpdateSpacingMs = 400;

} // namespace

void PanelController::handleFavouritesEvent(int code, std::int64_t lParam)
{
    switch (code) {
    // Each missing file restarts the 700 ms timer, so a burst of rows is fetched once it stops.
    case 0:
        services_.favourites.queueMissingFile(static_cast<std::int32_t>(lParam));
        timers_.start(kTimerMissingFavourites, kMissingFilesMs);
        break;
    case 1:
    case 2:
        services_.favourites.fileDownloadEnded(code, lParam);
        // Posted rather than called, so the next download starts after this event has been
        // handled.
        post(UM_FAVOURITES_EVENT, 3);
        break;
    case 3:
        services_.favourites.startNextFileDownload();
        break;
    case 4:
        showFavouritesEmptyState();
        break;
    case 5:
        state_.favouritesSyncState = static_cast<std::int32_t>(lParam);
        // -2 hides all four placeholder buttons; -1 shows the favourites toolbar only in the
        // favourites tab outside a search, once. Both then post code 4 to redraw the placeholder
        // buttons.
        if (state_.favouritesSyncState == -2) {
            for (const int id : {kEmptyAddBlockButton, kReplaceButton, kKeepButton, kRetryButton})
                view_.showControl(id, false);
        } else if (state_.favouritesSyncState == -1 && inFavouritesTab() && !searching() && !state_.favouritesToolbarShown) {
            showFavouritesToolbar(true);
        }
        post(UM_FAVOURITES_EVENT, 4);
        break;
    case 6:
        (void)SetOldFavouritesHandled();
        state_.forceCategoryReload = true;
        selectTab(kFavouritesTab, true);
        break;
    case 7:
        // Sync state 4 makes the placeholder show the retry button.
        state_.favouritesSyncState = 4;
        services_.favourites.reportUploadEnded();
        post(UM_FAVOURITES_EVENT, 4);
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        services_.favourites.menuEvent(code, lParam);
        break;
    default:
        break;
    }
}

// The buttons under the favourites placeholder, which shows only for an empty favourites tab.
void PanelController::showFavouritesEmptyState()
{
    // The placeholder needs the favourites tab, no search and no categories. Sync 0 shows replace
    // and keep, 3 or 4 retry, -1 add block; the add-block button is left as it is outside the
    // favourites tab.
    const bool placeholder = inFavouritesTab() && !searching() && state_.categoryCount == 0;
    const int sync = state_.favouritesSyncState;
    view_.showControl(kReplaceButton, placeholder && sync == 0);
    view_.showControl(kKeepButton, placeholder && sync == 0);
    view_.showControl(kRetryButton, placeholder && (sync == 3 || sync == 4));
    if (inFavouritesTab())
        view_.showControl(kEmptyAddBlockButton, placeholder && sync == -1);
    view_.repaintAll();
}

void PanelController::handleDownloadProgress(std::uint64_t wParam, std::int64_t lParam)
{
    // The low 16 bits of wParam give the kind; for kind 0 the high 16 bits are a search ticket,
    // and 0 there means the package install.
    switch (wParam & 0xFFFF) {
    case 0:
        if (const int ticket = static_cast<int>((wParam >> 16) & 0xFFFF); ticket != 0) {
            services_.search.downloadProgress(ticket, lParam);
        } else if (!state_.pendingLibraries.isEmpty()) {
            const std::int64_t size = DecimalToInt(FindLibraryRecord(state_.catalogue, state_.pendingLibraries.front()).size);
            if (size > 0)
                view_.setProgress(static_cast<int>(std::max<std::int64_t>(std::clamp<std::int64_t>(lParam, 0, size) * 60 / size, kProgressStart)));
        }
        break;
    case 1:
        // lParam 1 is success, with a reload of the first pending library's section and panel
        // action 19; 0 is failure; any other value returns early, without the status repaint or
        // timer.
        if (lParam == 1) {
            state_.downloadState = 2;
            if (!state_.pendingLibraries.isEmpty() && state_.root)
                ReloadSection(state_.root, state_.root->path + u'/' + state_.pendingLibraries.front(), timers_, *this);
            state_.pendingLibraries.clear();
            view_.showControl(kPackageProgressBar, false);
            post(UM_PANEL_ACTION, 19);
        } else if (lParam == 0) {
            state_.downloadState = 3;
            state_.pendingLibraries.clear();
            view_.showControl(kPackageProgressBar, false);
        } else {
            return;
        }
        repaintStatusLine();
        timers_.start(kTimerDownloadStatus, kDownloadStatusMs);
        break;
    // The install started: the status timer stops so an earlier result does not clear the new bar.
    case 4:
        timers_.stop(kTimerDownloadStatus);
        state_.downloadState = 1;
        view_.setProgress(kProgressStart);
        view_.showControl(kPackageProgressBar, true);
        break;
    case 5:
        timers_.stop(kTimerDownloadStatus);
        state_.downloadShown = false;
        // An install that could not start (no library root) leaves its name pending otherwise.
        if (!services_.packages.installRunning())
            state_.pendingLibraries.clear();
        break;
    // Extraction fills 60 to 100: lParam 50 gives 60 + 20 = 80. Updates less than 400 ms after the
    // last are dropped; a negative last time lets the first one through.
    case 100: {
        const std::int64_t now = clock_.nowMs();
        if (state_.lastExtractionUpdateMs >= 0 && now - state_.lastExtractionUpdateMs < kExtractionUpdateSpacingMs)
            break;
        state_.lastExtractionUpdateMs = now;
        view_.setProgress(static_cast<int>(60 + std::clamp<std::int64_t>(lParam, 0, 100) * 4 / 10));
        break;
    }
    default:
        break;
    }
}

} // namespace blockdock
