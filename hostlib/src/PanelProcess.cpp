/*
 * Starts the panel program with posix_spawn, keeps its pid and a pidfd, then waits on and reaps
 * it. waitForExit and reap do nothing useful until start has succeeded. reap clears both the pid
 * and the pidfd so the object can start a new process.
 */
#include "PanelProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace blockdock::host {

// argv holds the program path and at most one argument. The child inherits this process's
// environment and, when asked, sends its stdout to the host's stderr.
bool PanelProcess::start(const std::string& program, const std::optional<std::string>& argument,
                         bool stdoutToStderr, std::string& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutToStderr)
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // Signals the host ignores or blocks would stay so in the panel: give it the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    // An empty mask unblocks every signal in the child, and the listed signals are reset to their
    // default action.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    if (argument)
        argv.push_back(const_cast<char*>(argument->c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot start " + program + ": " + std::strerror(rc);
        return false;
    }
    // A pidfd lets the exit be watched through epoll and poll. If it cannot be opened, the child
    // is terminated and collected so no zombie remains.
    pidfd_ = hostlink::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd_) {
        error = std::string("cannot watch the panel process: ") + std::strerror(errno);
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    pid_ = pid;
    return true;
}

std::optional<PanelExit> PanelProcess::reap()
{
    if (pid_ <= 0)
        return std::nullopt;
    // WNOHANG makes this only a check: 0 means still running and leaves the state as it is. A
    // normal exit gives its status, while any other end, such as a signal, counts as crashed with
    // code -1.
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid_, &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return std::nullopt;
    PanelExit exit;
    if (rc < 0) {
        // Someone else in the host collected it (a handler reaping every child): its status is lost.
        exit = {-1, false};
    } else if (WIFEXITED(status)) {
        exit = {WEXITSTATUS(status), false};
    } else {
        exit = {-1, true};
    }
    pid_ = 0;
    pidfd_.reset();
    return exit;
}

bool PanelProcess::waitForExit(int timeoutMs) const
{
    if (pid_ <= 0)
        return true;
    // The remaining time is recomputed after each EINTR so retries do not stretch the deadline,
    // and a negative remainder is clamped to 0. A readable pidfd means the process ended, though
    // it is not reaped yet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{pidfd_.get(), POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (rc > 0)
            return true;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

} // namespace blockdock::host
