#pragma once
// What the host link tests share: a private runtime folder, a recorder of what a window
// receives, and a peer window in another process.

#include "hostlink/HostLinkWindow.h"

#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace blockdock::test {

// Failure bound for waits on another thread or process; never reached when things work.
inline constexpr auto Patience = std::chrono::seconds(20);

// A fresh folder per test, so tests never meet each other or a real panel.
class RuntimeFolder {
public:
    RuntimeFolder();
    QString path() const { return dir_.path(); }
    bool exists(const QByteArray& name) const;

private:
    QTemporaryDir dir_;
};

// Records every event a window receives, as text lines like the peer process prints.
class Recorder {
public:
    HostLinkHandlers handlers(std::function<bool(const QString&)> answer = {});
    // Waits until at least count events have arrived; returns all of them.
    std::vector<std::string> waitFor(std::size_t count);
    std::vector<std::string> events();

private:
    void add(std::string event);
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

// hostlink_peer running in a child process.
class PeerProcess {
public:
    PeerProcess(const QString& folder, const QString& alias = {});
    ~PeerProcess();
    WindowHandle handle() const { return handle_; }
    pid_t pid() const { return pid_; }
    // The next line the peer printed; empty when it ended or took longer than Patience.
    std::string nextLine();
    // Waits for the process to end; its exit status as waitpid gives it.
    int wait();

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    WindowHandle handle_ = 0;
};

} // namespace blockdock::test
