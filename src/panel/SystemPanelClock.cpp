/*
 * Implements the panel clock on the running system: a steady millisecond count, the local hour, a
 * uniform draw from 0 to 99 and a blocking pause.
 */
#include "PanelClock.h"

#include <QTime>

#include <chrono>
#include <thread>

namespace blockdock {

std::int64_t SystemPanelClock::nowMs() const
{
    // The steady clock is used so that changes to the wall clock never make the count jump or run
    // backwards.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int SystemPanelClock::localHour() const
{
    return QTime::currentTime().hour();
}

int SystemPanelClock::randomBelow100()
{
    return std::uniform_int_distribution<int>(0, 99)(random_);
}

void SystemPanelClock::pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace blockdock
