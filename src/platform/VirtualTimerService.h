#pragma once
// A TimerService on a virtual clock for tests: time moves only when the test advances it.

#include "TimerService.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace blockdock {

class ManualMessagePump;

class VirtualTimerService final : public TimerService {
public:
    // With a pump, posted messages are handled before each timer fires, as a message queue
    // delivers posted messages ahead of timer ticks.
    explicit VirtualTimerService(ManualMessagePump* pump = nullptr);

    void setHandler(Handler handler) override;
    void start(int id, int intervalMs) override;
    void stop(int id) override;
    bool isActive(int id) const override;

    // Moves the clock forward by ms, firing every timer that falls due on the way, in order of
    // due time (ties in order of id). Handlers may start and stop timers.
    void advance(std::int64_t ms);
    std::int64_t now() const;

private:
    struct Timer {
        std::int64_t interval = 0;
        std::int64_t due = 0;
    };

    ManualMessagePump* pump_;
    Handler handler_;
    mutable std::mutex mutex_;
    std::int64_t now_ = 0;
    std::map<int, Timer> timers_;
};

} // namespace blockdock
