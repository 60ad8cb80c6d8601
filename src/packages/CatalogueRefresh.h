#pragma once
// The panel's side of the catalogue refresh: the start-up rule, the delayed refresh of timer
// 1005 and the re-read of timer 1004. Every function runs on the panel thread; the workers it
// starts reach the panel only by arming timer 1004.

#include "LibraryCatalogue.h"

#include <QString>

#include <functional>
#include <thread>
#include <vector>

namespace blockdock {

class MessagePump;
class TimerService;

class CatalogueRefresh {
public:
    // The local hour of the day, 0-23, and the thinning draw, 0-99.
    using Source = std::function<int()>;

    // catalogue is the panel's own, replaced on the panel thread only; messages and timers are
    // the panel's queue and timer service.
    CatalogueRefresh(LibraryCatalogue& catalogue, MessagePump& messages, TimerService& timers, QString libraryRoot,
                     Source localHour = {}, Source draw = {});
    // Waits for running workers.
    ~CatalogueRefresh();
    CatalogueRefresh(const CatalogueRefresh&) = delete;
    CatalogueRefresh& operator=(const CatalogueRefresh&) = delete;

    // Panel initialisation: with a stored catalogue, read it and start a worker unless
    // RequestNetwork is 0 (absent: it becomes 1); without one, fetch it here, synchronously.
    void startUp();
    // Later in the initialisation: arms timer 1005.
    void armDelayedRefresh();
    // Timers 1004 and 1005; false for any other id.
    bool handleTimer(int id);

    void waitForWorkers();

private:
    void startWorker();

    LibraryCatalogue& catalogue_;
    MessagePump& messages_;
    TimerService& timers_;
    QString libraryRoot_;
    Source localHour_;
    Source draw_;
    std::vector<std::thread> workers_;
};

} // namespace blockdock
