#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace blockdock::server {

// Limits of the connection layer. Connections wait in one event loop, which costs them a
// socket and a buffer but no thread, until their request header (and a small body) has
// arrived whole; only then does a request thread take them.
struct ConnectionLimits {
    std::chrono::milliseconds headerTime{10'000};  // whole header, counted from the connection or the last reply
    std::chrono::milliseconds bodyFloor{10'000};   // every body gets this long, plus its length at bodyRate
    std::size_t bodyRate = 64u << 10;              // bytes per second a body must average
    std::chrono::milliseconds lingerIdle{2'000};   // unread input is drained until it pauses this long,
    std::chrono::milliseconds lingerMax{30'000};   // or this long in all, before closing
    std::chrono::milliseconds stopGrace{1'000};    // after stop(), requests in flight get this long
    std::size_t maxHeaderBytes = 64u << 10;
    std::size_t maxFormBody = 64u << 10;            // bodies of other requests, read by the loop
    std::size_t maxUploadBody = 256u << 20;         // chunked bodies count as they arrive, framing included
    std::vector<std::string> uploadPaths;           // requests whose bodies may be large
    unsigned perAddress = 1024;                     // connections from one address; 0: no cap
};

// cpp-httplib's routing and request handling behind a connection layer of our own: deadlines
// for whole headers and bodies, a cap per client address, lingering closes, and a stop that
// ends within stopGrace whatever the clients do.
class HttpServer : public httplib::Server {
public:
    HttpServer();
    ~HttpServer() override;

    // Binds host:port (port 0 picks one) and returns the port, or 0.
    int bind(const std::string& host, int port, std::string& error);
    void setLimits(ConnectionLimits limits);
    void setThreads(unsigned threads) { threads_ = threads; }

    // Serves on the calling thread until stop(); every request thread has ended on return.
    bool serve();
    // Safe from any thread, and before serve() has started.
    void stop();
    // Serves a connection made elsewhere (one end of a socket pair) as if it had been accepted
    // from `address`. Safe from any thread; the server owns the descriptor from here on.
    void adopt(int fd, std::string address);
    [[nodiscard]] bool serving() const { return serving_; }

    struct Connection;

private:
    using Clock = std::chrono::steady_clock;

    void acceptAll();
    void open(int fd, std::string address, int port);
    void readFrom(Connection& connection);
    void checkRequest(Connection& connection);
    void dispatch(Connection& connection);
    void handle(Connection& connection);
    void handBack(Connection& connection, bool keep);
    void takeBack();
    void refuse(Connection& connection, std::string_view status);
    void linger(Connection& connection);
    void close(Connection& connection);
    void expire();
    bool makeRoomFor(const std::string& address);
    void watch(Connection& connection, bool on);

    ConnectionLimits limits_;
    unsigned threads_ = 8;
    int listener_ = -1;
    int epoll_ = -1;
    int wake_ = -1;  // eventfd: a stop, or connections handed back by request threads
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
    std::atomic<Clock::rep> stopDeadline_{0};
    std::unique_ptr<httplib::TaskQueue> pool_;
    std::unordered_map<int, std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, unsigned> perAddress_;
    std::mutex returnedMutex_;  // guards returned_ and adopted_
    std::vector<std::pair<Connection*, bool>> returned_;
    std::vector<std::pair<int, std::string>> adopted_;

    friend class RequestStream;
};

}  // namespace blockdock::server
