/*
 * Drives the catalogue refresh from the panel thread. At start-up it either fetches the catalogue
 * synchronously or loads the stored file and starts a worker. Later, timer 1005 starts another
 * worker. Timer 1004, armed by a finished worker, re-reads the stored file and posts action 19.
 * Empty hour and draw sources fall back to the clock and a randomly seeded Mersenne Twister.
 * Workers are joined only in waitForWorkers or the destructor.
 */
#include "CatalogueRefresh.h"

#include "CatalogueFile.h"
#include "CatalogueRefreshWorker.h"
#include "LibraryEndpoints.h"
#include "MessagePump.h"
#include "Settings.h"
#include "TimerService.h"

#include <QFileInfo>
#include <QTime>

#include <random>

namespace blockdock {
namespace {

constexpr int kRefreshDelayMs = 3600000;
constexpr std::uint64_t kActionUpdateMarks = 19;

int LocalHour()
{
    return QTime::currentTime().hour();
}

int Draw0To99()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 99)(generator);
}

bool IsThinnedHour(int hour)
{
    return hour == 9 || hour == 10 || hour == 14 || hour == 15;
}

} // namespace

CatalogueRefresh::CatalogueRefresh(LibraryCatalogue& catalogue, MessagePump& messages, TimerService& timers,
                                   QString libraryRoot, Source localHour, Source draw)
    : catalogue_(catalogue),
      messages_(messages),
      timers_(timers),
      libraryRoot_(std::move(libraryRoot)),
      localHour_(localHour ? std::move(localHour) : Source(&LocalHour)),
      draw_(draw ? std::move(draw) : Source(&Draw0To99))
{
}

CatalogueRefresh::~CatalogueRefresh()
{
    waitForWorkers();
}

void CatalogueRefresh::startUp()
{
    if (!QFileInfo::exists(CatalogueFilePath(libraryRoot_))) {
        const ServerReply reply = FetchCatalogue();
        // A failed fetch passes an empty string, so LoadCatalogue falls back to the stored file,
        // which does not exist here.
        LoadCatalogue(catalogue_, reply.ok ? reply.text : QString(), libraryRoot_);
        return;
    }
    LoadCatalogue(catalogue_, QString(), libraryRoot_);
    Settings& settings = AppSettings();
    // -1 means the setting is absent: it is written as 1, and because -1 is not 0 the worker still
    // starts on this first run.
    const int requestNetwork = settings.requestNetwork();
    if (requestNetwork == -1)
        settings.setInteger(QStringLiteral("RequestNetwork"), 1);
    if (requestNetwork != 0)
        startWorker();
}

void CatalogueRefresh::armDelayedRefresh()
{
    timers_.start(kTimerCatalogueRefresh, kRefreshDelayMs);
}

bool CatalogueRefresh::handleTimer(int id)
{
    if (id == kTimerCatalogueReload) {
        // Stopping before the reload makes it one-shot, although each finishing worker arms it
        // again.
        timers_.stop(kTimerCatalogueReload);
        LoadCatalogue(catalogue_, QString(), libraryRoot_);
        messages_.post({UM_PANEL_ACTION, kActionUpdateMarks, 0});
        return true;
    }
    if (id == kTimerCatalogueRefresh) {
        // In the busiest hours only about one tick in ten goes ahead; the others wait an hour.
        if (IsThinnedHour(localHour_()) && draw_() > 9)
            return true;
        // The timer is stopped only when the tick goes ahead, so each armed delay starts at most
        // one worker.
        timers_.stop(kTimerCatalogueRefresh);
        if (AppSettings().requestNetwork() != 0)
            startWorker();
        return true;
    }
    return false;
}

void CatalogueRefresh::waitForWorkers()
{
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void CatalogueRefresh::startWorker()
{
    // Each call appends a new thread, and none is joined before waitForWorkers, so the vector
    // grows with every refresh.
    workers_.emplace_back(&CatalogueRefreshWorker, std::ref(timers_), libraryRoot_);
}

} // namespace blockdock
