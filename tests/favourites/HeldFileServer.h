#pragma once
// The block files of a reference server started with "--public-url" set to this server's root:
// "/fav/<name>" answers with the file of that name in the reference server's store. Every request
// waits for its reply until the test releases them, so a test sees how many a client keeps open
// at once.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace blockdock::test {

class HeldFileServer {
public:
    HeldFileServer();
    // Answers whatever still waits, then stops.
    ~HeldFileServer();
    HeldFileServer(const HeldFileServer&) = delete;
    HeldFileServer& operator=(const HeldFileServer&) = delete;

    // "http://127.0.0.1:port"
    QString root() const;
    // The folder whose files are served; set before the first request.
    void serveFrom(const QString& folder);

    // Waits until count requests wait for their reply; false when fewer did within timeoutMs.
    bool waitUntilWaiting(int count, int timeoutMs);
    // Answers the waiting requests and, from now on, every request at once.
    void release();
    // The most requests that were waiting for their reply at one time.
    int mostWaiting() const;

private:
    void accept();
    void answer(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QString folder_;
    bool released_ = false;
    int waiting_ = 0;
    int mostWaiting_ = 0;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

} // namespace blockdock::test
