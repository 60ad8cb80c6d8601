/*
 * Implements the shared helpers of the host link tests. RuntimeFolder makes a private temporary
 * folder, Recorder turns window callbacks into text lines under a mutex and lets a test wait for a
 * number of them, and PeerProcess starts the peer program with its standard output on a pipe. The
 * constructor reads the peer's first line to learn its window handle, nextLine reads later lines
 * with a time bound, and the destructor kills and reaps the process.
 */
#include "TestSupport.h"

#include <QFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn needs the environment passed explicitly, and this declaration gives access to it.
extern char** environ;

namespace blockdock::test {

// QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder when the object is
// destroyed.
RuntimeFolder::RuntimeFolder() : dir_(QDir::tempPath() + QStringLiteral("/hostlink-test-XXXXXX")) {}

bool RuntimeFolder::exists(const QByteArray& name) const
{
    struct stat st {};
    // lstat, unlike stat, sees a symlink itself, so an alias pointing at a missing file still
    // counts as existing.
    return ::lstat((QFile::encodeName(path()) + '/' + name).constData(), &st) == 0;
}

HostLinkHandlers Recorder::handlers(std::function<bool(const QString&)> answer)
{
    HostLinkHandlers h;
    h.posted = [this](const Message& m) {
        add("post " + std::to_string(m.id) + ' ' + std::to_string(m.wParam) + ' ' + std::to_string(m.lParam));
    };
    h.textSet = [this](const QString& text) { add("text " + text.toStdString()); };
    h.copyData = [this, answer](WindowHandle sender, std::uint32_t code, const QString& text) {
        add("copy " + std::to_string(sender) + ' ' + std::to_string(code) + ' ' + text.toStdString());
        // With no answer function every copy-data is answered false.
        return answer && answer(text);
    };
    return h;
}

void Recorder::add(std::string event)
{
    const std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // All waiters are woken, since each may be waiting for a different count.
    changed_.notify_all();
}

std::vector<std::string> Recorder::waitFor(std::size_t count)
{
    std::unique_lock lock(mutex_);
    // After Patience the wait gives up and returns whatever arrived, so a shortfall shows up as a
    // failed comparison rather than a hang.
    changed_.wait_for(lock, Patience, [&] { return events_.size() >= count; });
    return events_;
}

std::vector<std::string> Recorder::events()
{
    const std::lock_guard lock(mutex_);
    return events_;
}

PeerProcess::PeerProcess(const QString& folder, const QString& alias)
{
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 below gives the child a new stdout
    // descriptor without that flag.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const QByteArray program = HOSTLINK_PEER;
    const QByteArray folderArg = QFile::encodeName(folder);
    const QByteArray aliasArg = alias.toUtf8();
    std::vector<char*> argv{const_cast<char*>(program.constData()), const_cast<char*>(folderArg.constData())};
    // The alias argument is passed only when set, matching the peer's check for a third argument.
    if (!alias.isEmpty())
        argv.push_back(const_cast<char*>(aliasArg.constData()));
    argv.push_back(nullptr);
    // On failure pid_ is set back to -1, so the destructor neither kills nor waits.
    if (posix_spawn(&pid_, program.constData(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    const std::string first = nextLine();
    // Only a first line starting with "window " sets the handle; otherwise it stays 0.
    if (first.rfind("window ", 0) == 0)
        handle_ = std::stoull(first.substr(7));
}

PeerProcess::~PeerProcess()
{
    // The peer is killed and then reaped, so no zombie outlives the test.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0)
        ::close(out_);
}

std::string PeerProcess::nextLine()
{
    // One deadline covers the whole call, however many reads it takes.
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    for (;;) {
        // buffer_ keeps the bytes after a newline for the next call, since one read may bring
        // several lines or part of one.
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_, POLLIN, 0};
        // A poll timeout or error and an exhausted deadline both end the call with an empty line.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char chunk[4096];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        // Zero bytes means the peer closed its output, so the line is reported as empty.
        if (n <= 0)
            return {};
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

int PeerProcess::wait()
{
    int status = -1;
    if (pid_ > 0) {
        // waitpid is retried after interruption; pid_ is reset so a later wait or the destructor
        // does not reap it again.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    return status;
}

} // namespace blockdock::test
