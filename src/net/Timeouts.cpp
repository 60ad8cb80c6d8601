/*
 * Keeps a call time limit for each thread and, for the outermost transport call, a deadline, and
 * shortens the fixed connect and stall waits to the time the deadline leaves. CallTimeLimit sets
 * the limit and restores the previous one on exit. CallDeadline turns the limit into a deadline
 * only when no deadline is running yet, and only the instance that set the deadline clears it.
 */
#include "Timeouts.h"

#include <algorithm>

namespace blockdock {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

thread_local std::optional<milliseconds> callLimit;
thread_local std::optional<Clock::time_point> callDeadline;

milliseconds Capped(milliseconds wait)
{
    const auto left = CallTimeLeft();
    // With 3 s left, a 20 s stall wait becomes 3 s; with no time left it becomes 1 ms.
    return left ? std::clamp(*left, milliseconds(1), wait) : wait;
}

} // namespace

CallTimeLimit::CallTimeLimit(milliseconds limit) : previous_(callLimit)
{
    callLimit = limit;
}

CallTimeLimit::~CallTimeLimit()
{
    callLimit = previous_;
}

CallDeadline::CallDeadline()
{
    // A call inside a call keeps the outer one's deadline.
    if (callLimit && !callDeadline) {
        callDeadline = Clock::now() + *callLimit;
        started_ = true;
    }
}

CallDeadline::~CallDeadline()
{
    if (started_)
        callDeadline.reset();
}

std::optional<milliseconds> CallTimeLeft()
{
    if (!callDeadline)
        return std::nullopt;
    const auto left = std::chrono::duration_cast<milliseconds>(*callDeadline - Clock::now());
    return std::max(left, milliseconds(0));
}

bool CallTimeIsUp()
{
    return CallTimeLeft() == milliseconds(0);
}

milliseconds ConnectWait()
{
    return Capped(kConnectTimeout);
}

milliseconds StallWait()
{
    return Capped(kStallTimeout);
}

} // namespace blockdock
