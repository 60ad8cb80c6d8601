/*
 * Keeps each timer's interval and next due time in a map keyed by id, under one mutex. advance
 * steps the virtual clock from due time to due time and calls the handler outside the lock.
 */
#include "VirtualTimerService.h"

#include "ManualMessagePump.h"

#include <algorithm>

namespace blockdock {

VirtualTimerService::VirtualTimerService(ManualMessagePump* pump) : pump_(pump) {}

void VirtualTimerService::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void VirtualTimerService::start(int id, int intervalMs)
{
    std::lock_guard lock(mutex_);
    // A zero or negative interval becomes 1 ms, so a timer never falls due twice at one instant
    // and stalls advance.
    const std::int64_t interval = std::max(intervalMs, 1);
    timers_[id] = {interval, now_ + interval};
}

void VirtualTimerService::stop(int id)
{
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

bool VirtualTimerService::isActive(int id) const
{
    std::lock_guard lock(mutex_);
    return timers_.count(id) != 0;
}

std::int64_t VirtualTimerService::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualTimerService::advance(std::int64_t ms)
{
    std::int64_t end = 0;
    {
        std::lock_guard lock(mutex_);
        end = now_ + ms;
    }
    for (;;) {
        if (pump_)
            pump_->drain();
        int id = 0;
        {
            std::lock_guard lock(mutex_);
            auto next = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                // Strict < keeps the earlier map entry on a tie, and the map is ordered by id.
                if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due))
                    next = it;
            }
            if (next == timers_.end()) {
                now_ = end;
                break;
            }
            now_ = next->second.due;
            // The next due time is set before the handler runs, so a stop or restart of this id by
            // the handler wins. Example: start(7, 100) at 0, then advance(250), fires at 100 and
            // 200, ending at 250 with 300 next.
            next->second.due += next->second.interval;
            id = next->first;
        }
        if (handler_)
            handler_(id);
    }
    if (pump_)
        pump_->drain();
}

} // namespace blockdock
