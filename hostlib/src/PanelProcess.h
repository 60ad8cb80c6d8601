#pragma once
// The panel process a host started, watched through a pidfd.

#include "UniqueFd.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace blockdock::host {

struct PanelExit {
    int exitCode = 0;
    bool crashed = false;
};

class PanelProcess {
public:
    // Starts program with argument as its only argument (none without one). False with error set
    // when it cannot be started.
    bool start(const std::string& program, const std::optional<std::string>& argument, bool stdoutToStderr,
               std::string& error);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Readable once the process has ended.
    int exitFd() const { return pidfd_.get(); }
    // The exit once the process has ended (collecting it), nullopt while it runs.
    std::optional<PanelExit> reap();
    // Waits up to timeoutMs for the end; true when the process has ended.
    bool waitForExit(int timeoutMs) const;

private:
    pid_t pid_ = 0;
    hostlink::UniqueFd pidfd_;
};

} // namespace blockdock::host
