#pragma once
// The panel thread's message queue. Workers and the host link reach the panel only through it.

#include "Message.h"

#include <cstdint>
#include <functional>

namespace blockdock {

class MessagePump {
public:
    using Handler = std::function<std::int64_t(const Message&)>;

    virtual ~MessagePump() = default;

    // Set once by the owner, on the pump's thread, before anything is posted.
    virtual void setHandler(Handler handler) = 0;

    // Queues the message and returns at once. Safe from any thread.
    virtual void post(const Message& message) = 0;

    // Runs the handler on the pump's thread and returns its result. Called on that thread it runs
    // the handler directly; from another thread it waits until the pump has handled it, after
    // everything that thread posted before.
    virtual std::int64_t send(const Message& message) = 0;
};

} // namespace blockdock
