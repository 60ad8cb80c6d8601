/*
 * Queues messages under one mutex and runs the handler only when drain is called. A send from
 * another thread queues an entry pointing at its own result and done flag, then waits on the
 * shared condition variable until drain fills them in.
 */
#include "ManualMessagePump.h"

#include <chrono>

namespace blockdock {

ManualMessagePump::ManualMessagePump() : owner_(std::this_thread::get_id()) {}

void ManualMessagePump::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void ManualMessagePump::post(const Message& message)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({message});
    }
    changed_.notify_all();
}

std::int64_t ManualMessagePump::send(const Message& message)
{
    if (std::this_thread::get_id() == owner_)
        return handler_ ? handler_(message) : 0;
    std::int64_t result = 0;
    bool done = false;
    std::unique_lock lock(mutex_);
    queue_.push_back({message, &result, &done});
    changed_.notify_all();
    // The wait releases the mutex while blocked. The stack variables stay valid because send
    // cannot return before drain sets done under the same lock.
    changed_.wait(lock, [&] { return done; });
    return result;
}

std::size_t ManualMessagePump::drain()
{
    std::size_t handled = 0;
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return handled;
            entry = queue_.front();
            queue_.pop_front();
        }
        // The handler runs without the lock, so it may post further messages without deadlock.
        const std::int64_t result = handler_ ? handler_(entry.message) : 0;
        ++handled;
        if (entry.done) {
            std::lock_guard lock(mutex_);
            *entry.result = result;
            *entry.done = true;
            changed_.notify_all();
        }
    }
}

std::size_t ManualMessagePump::waitAndDrain(int timeoutMs)
{
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue_.empty(); });
    }
    return drain();
}

std::size_t ManualMessagePump::pending() const
{
    std::lock_guard lock(mutex_);
    return queue_.size();
}

} // namespace blockdock
