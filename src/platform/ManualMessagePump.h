#pragma once
// A deterministic MessagePump for tests: posted messages wait in a queue until the test drains it.

#include "MessagePump.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

namespace blockdock {

class ManualMessagePump final : public MessagePump {
public:
    // The thread that constructs the pump is the pump's thread.
    ManualMessagePump();

    void setHandler(Handler handler) override;
    void post(const Message& message) override;
    std::int64_t send(const Message& message) override;

    // Handles queued messages, including those posted meanwhile, until the queue is empty.
    // Returns how many were handled. Pump's thread only.
    std::size_t drain();
    // Blocks until a message is queued or the timeout passes, then drains.
    std::size_t waitAndDrain(int timeoutMs);
    std::size_t pending() const;

private:
    struct Entry {
        Message message;
        std::int64_t* result = nullptr;  // set for messages sent from another thread
        bool* done = nullptr;
    };

    Handler handler_;
    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Entry> queue_;
};

} // namespace blockdock
