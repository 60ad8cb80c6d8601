/*
 * Start-up and dispatch of the panel logic. The constructor binds the platform and service
 * references and builds HostRequests over the same state, view, host and prompts. initialise loads
 * the catalogue and ads, may open the library chooser, builds the library tree and starts the
 * start-up timers, whose handlers do the rest. handleMessage routes the panel thread's own
 * messages to handlers in the other files and returns 0 for all of them.
 */
#include "PanelController.h"

#include "AdService.h"
#include "CatalogueService.h"
#include "DataRoot.h"
#include "FavouritesService.h"
#include "LibraryCatalogue.h"
#include "MessagePump.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "Settings.h"
#include "ShowLibrary.h"
#include "ShowList.h"
#include "TabModel.h"
#include "TimerService.h"
#include "Trace.h"

#include <QFileInfo>

namespace blockdock {
namespace {

// The start class, start search and start library timers all fire 350 ms after initialise.
constexpr int kStartTimerMs = 350;
constexpr int kHourMs = 3'600'000;

} // namespace

PanelController::PanelController(const PanelPlatform& platform, const PanelServices& services)
    : view_(platform.view),
      pump_(platform.pump),
      timers_(platform.timers),
      prompts_(platform.prompts),
      host_(platform.host),
      settings_(platform.settings),
      clock_(platform.clock),
      services_(services),
      requests_(state_, platform.view, platform.host, platform.prompts)
{
}

void PanelController::initialise()
{
    const QString root = libraryRoot();
    // With the catalogue file present the parse gets empty text and a refresh starts unless
    // RequestNetwork is 0; an unset value, -1, is written as 1 and also refreshes. Without the
    // file the fetched catalogue text is parsed.
    if (QFileInfo::exists(CatalogueFilePath(root))) {
        ParseCatalogue(state_.catalogue, QString(), root);
        const int requestNetwork = settings_.requestNetwork();
        if (requestNetwork == -1)
            settings_.setInteger(QStringLiteral("RequestNetwork"), 1);
        if (requestNetwork != 0)
            services_.catalogue.startRefresh();
    } else {
        ParseCatalogue(state_.catalogue, services_.catalogue.fetchCatalogue(), root);
    }
    services_.ads.load();

    // The chooser opens only when there is no show file and no start class; its answer is not used
    // here.
    if (!QFileInfo::exists(ShowFilePath(root)) && state_.startClass.isEmpty())
        (void)services_.chooser.open();

    const std::int64_t started = clock_.nowMs();
    reloadLibraries();
    qCDebug(lcBlockdock, "\r\nloaddata:%d**************\r\n", static_cast<int>(clock_.nowMs() - started));

    timers_.start(kTimerStartClass, kStartTimerMs);
    timers_.start(kTimerStartSearch, kStartTimerMs);
    timers_.start(kTimerCatalogueRefresh, kHourMs);
    // Skipped for a start class naming the favourites section, so only a library start class gets
    // its own timer.
    if (!state_.startClass.isEmpty() && !state_.startClass.contains(kFavouritesSection))
        timers_.start(kTimerShowStartLibrary, kStartTimerMs);
}

std::int64_t PanelController::handleMessage(const Message& message)
{
    switch (message.id) {
    case UM_HOST_COMMAND:
        handleHostCommand(message.wParam, message.lParam);
        break;
    case UM_PANEL_ACTION:
        handlePanelAction(static_cast<int>(message.wParam), message.lParam);
        break;
    case UM_FAVOURITES_EVENT:
        handleFavouritesEvent(static_cast<int>(message.wParam), message.lParam);
        break;
    case UM_DOWNLOAD_PROGRESS:
        handleDownloadProgress(message.wParam, message.lParam);
        break;
    case UM_ADS_REFRESHED:
        adsRefreshed();
        break;
    default:
        break;
    }
    return 0;
}

void PanelController::post(std::uint32_t id, std::int64_t code, std::int64_t lParam)
{
    pump_.post(Message{id, static_cast<std::uint64_t>(code), lParam});
}

void PanelController::send(std::uint32_t id, std::int64_t code, std::int64_t lParam)
{
    pump_.send(Message{id, static_cast<std::uint64_t>(code), lParam});
}

void PanelController::reloadLibraries()
{
    LoadLibraries(state_.root, libraryRoot(), timers_);
}

QString PanelController::libraryRoot() const
{
    // The loaded root node's path wins; before the tree exists the configured root is used.
    return state_.root ? state_.root->path : GetLibraryRoot();
}

bool PanelController::validTab(int index) const
{
    return index >= 0 && index < state_.tabs.size();
}

QString PanelController::currentTabText() const
{
    return validTab(state_.currentTab) ? state_.tabs[state_.currentTab] : QString();
}

void PanelController::libraryReloaded(const LibraryNode& library, bool categoryAdded)
{
    const int row = FindTabIndex(state_.tabs, library.title);
    // Only the library whose tab is showing is reselected, and never during a search; a missing
    // title gives -1 and does nothing.
    if (row < 0 || row != state_.currentTab || searching())
        return;
    // A new category makes the reselect rebuild the category buttons instead of reusing them.
    if (categoryAdded)
        state_.forceCategoryReload = true;
    selectTab(row, false);
}

void PanelController::reloadFavourites()
{
    services_.favourites.reloadFavourites();
}

} // namespace blockdock
