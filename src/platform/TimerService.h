#pragma once
// The panel's timers, keyed by id like window timers: a timer repeats until it is stopped, and
// starting an id that runs replaces it.

#include <functional>

namespace blockdock {

class TimerService {
public:
    using Handler = std::function<void(int id)>;

    virtual ~TimerService() = default;

    // Set once by the owner before any timer starts. The handler runs on the owner's thread.
    virtual void setHandler(Handler handler) = 0;
    // start and stop may be called from any thread.
    virtual void start(int id, int intervalMs) = 0;
    virtual void stop(int id) = 0;
    virtual bool isActive(int id) const = 0;
};

} // namespace blockdock
