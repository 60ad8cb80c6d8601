#pragma once
// The program's entry: one panel per user, the launch record, then the panel until it ends.

namespace blockdock {

class CBlockdockApp {
public:
    // Always returns the exit code 0: a second start and an empty command line end at once,
    // silently, without a window.
    int run(int argc, char** argv);
};

} // namespace blockdock
