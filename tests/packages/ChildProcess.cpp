/*
 * Starts a program with fork and execv, connects its chosen output stream to a pipe and the other
 * to /dev/null, then reads the pipe line by line under a deadline. The constructor sets pid_ and
 * fd_, readLine keeps partial output in buffered_ from one call to the next, and wait reaps the
 * child and clears pid_. Because of that, the destructor kills and reaps only a child that has not
 * yet been waited for. If the pipe cannot be made, pid_ and fd_ stay -1: readLine returns nothing,
 * kill does nothing and wait returns 0.
 */
#include "ChildProcess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace blockdock::test {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments, Read read)
{
    // The bytes are copied into arrays that live until after the fork, so the argv pointers stay
    // valid in the child. The program name is encoded for the file system and the arguments as
    // UTF-8.
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // With O_CLOEXEC on both pipe ends, only the dup2 copies survive exec, because dup2 does not
    // carry the flag over. The child therefore holds no stray pipe descriptor.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec.
        ::dup2(pipeFds[1], read == Read::Stdout ? 1 : 2);
        ::dup2(devNull, read == Read::Stdout ? 2 : 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::close(devNull);
    // The write end was closed above, so read reports end of stream once the child closes its
    // copy. The parent keeps only the read end.
    fd_ = pipeFds[0];
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs)
{
    // A single deadline covers the whole call, however many polls and reads it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // A complete line already in the buffer is returned without touching the pipe. Text after
        // the last newline waits for its newline and is not returned at end of stream.
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (fd_ < 0 || left.count() <= 0)
            return std::nullopt;
        pollfd ready{fd_, POLLIN, 0};
        // A timeout or a failed poll loops back, and the deadline check above then ends the call.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        // An interrupted read is retried. End of stream (0) or any other error returns nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

void ChildProcess::kill(int signal)
{
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int ChildProcess::wait()
{
    int status = 0;
    // pid_ is cleared only when waitpid really reaps this child, so a later wait or the destructor
    // does not wait a second time.
    if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_)
        pid_ = -1;
    return status;
}

} // namespace blockdock::test
