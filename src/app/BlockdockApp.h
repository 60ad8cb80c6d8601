#pragma once
// The program's entry: one panel per user, the launch record, then the panel until it ends.

#include "Message.h"

#include <functional>

namespace blockdock {

class HostLink;
class PanelController;
class PanelView;
class TimerService;

class CBlockdockApp {
public:
    // Sees every message of the panel thread first; true when it handled the message itself.
    // Only test builds of the panel pass one.
    using MessageHook = std::function<bool(const Message&, PanelController&, const PanelView&, const TimerService&, HostLink*)>;

    // Ends with the exit code 0: a second start and an empty command line end at once,
    // silently, without a window.
    int run(int argc, char** argv, const MessageHook& hook = {});
};

} // namespace blockdock
