#pragma once
// Every back end gives up on a server that does not connect, or that stops sending or taking
// bytes, so a dead server never hangs its caller; a long transfer is never cut while bytes flow.
// A thread that must not wait long (the panel thread before its window is shown) also puts a
// limit on each whole call, over every back end the call tries.

#include <chrono>
#include <optional>

namespace blockdock {

inline constexpr std::chrono::seconds kConnectTimeout{10};
inline constexpr std::chrono::seconds kStallTimeout{20};
// Each call made on the panel thread before its window is first shown, so the window appears.
inline constexpr std::chrono::seconds kBeforeWindowCallLimit{5};

// While one lives, every transport call made on its thread gives up `limit` after it began.
class CallTimeLimit {
public:
    explicit CallTimeLimit(std::chrono::milliseconds limit);
    ~CallTimeLimit();
    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    std::optional<std::chrono::milliseconds> previous_;
};

// Held by the transport for one whole call: starts the clock of this thread's call time limit.
class CallDeadline {
public:
    CallDeadline();
    ~CallDeadline();
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

private:
    bool started_ = false;
};

// The time the current call has left; none when it has no limit. Zero once it is up.
std::optional<std::chrono::milliseconds> CallTimeLeft();
bool CallTimeIsUp();
// The waits for the next connect and the next single read or write: the fixed time-outs, or less
// when the call's time is running out (at least 1 ms, since some stacks take 0 for "forever").
std::chrono::milliseconds ConnectWait();
std::chrono::milliseconds StallWait();

} // namespace blockdock
