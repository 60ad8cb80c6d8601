#pragma once
// A TCP listener on 127.0.0.1 that records the exact bytes of every request it receives and
// answers each connection by a script: the n-th connection gets the n-th step, the last step
// repeats. A step either closes the connection at once or reads one whole request (headers and
// Content-Length body, answering "Expect: 100-continue"), sends the step's bytes and then closes
// the connection, resets it, or holds it open without a word until the listener goes. A TLS
// handshake is recorded and the connection closed.

#include <QString>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace blockdock::test {

class RawListener {
public:
    // What follows the reply bytes.
    enum class End { Close, Reset, Hold };
    struct Step {
        bool closeAtOnce = false;
        std::string reply;
        End end = End::Close;
    };

    static Step Reply(int status, const std::string& body);
    static Step CloseAtOnce() { return {true, {}}; }
    static Step Send(std::string bytes, End end = End::Close) { return {false, std::move(bytes), end}; }

    explicit RawListener(std::vector<Step> script);
    ~RawListener();
    RawListener(const RawListener&) = delete;
    RawListener& operator=(const RawListener&) = delete;

    QString url(const QString& pathWithQuery) const;
    int port() const { return port_; }

    // The bytes received on each connection so far, in order of connection.
    std::vector<std::string> requests() const;
    int connections() const;

private:
    void serve();
    void handle(int fd, const Step& step, size_t index);

    std::vector<Step> script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// The value of a header in a recorded request, or empty; the name is matched case-insensitively.
std::string HeaderValue(const std::string& request, const std::string& name);
// The recorded request without its header block.
std::string BodyOf(const std::string& request);
// The first line, without its CRLF.
std::string RequestLine(const std::string& request);

} // namespace blockdock::test
