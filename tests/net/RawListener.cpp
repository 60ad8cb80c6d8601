/*
 * Runs a scripted loopback HTTP listener on one background thread. The constructor opens the
 * socket and starts serve. serve accepts connections one at a time, adds an empty record for each
 * under the mutex, and passes it to handle with the script step for its index. handle grows that
 * record as bytes arrive, so requests and connections can be read from the test thread while a
 * connection is still open. The destructor sets stopping_ and shuts the socket down to end both
 * loops, then joins the thread.
 */
#include "RawListener.h"

#include "LoopbackPort.h"

#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace blockdock::test {
namespace {

// The blank line that ends a header block; it is 4 bytes long, which is why handle and BodyOf add
// 4 to its position.
constexpr char kHeaderEnd[] = "\r\n\r\n";

} // namespace

RawListener::Step RawListener::Reply(int status, const std::string& body)
{
    // The reason phrase is "Reply" whatever the status. Content-Length is the body's byte count,
    // so the client reads exactly the body and no more.
    return {false, "HTTP/1.1 " + std::to_string(status) + " Reply\r\nContent-Length: " + std::to_string(body.size())
                       + "\r\nConnection: close\r\n\r\n" + body};
}

RawListener::RawListener(std::vector<Step> script) : script_(std::move(script))
{
    listenFd_ = ListenLoopback(port_);
    // The thread starts only after listenFd_ has been assigned, because serve uses it at once.
    thread_ = std::thread([this] { serve(); });
}

RawListener::~RawListener()
{
    // Shutting the socket down wakes the blocked accept; a held connection sees stopping_.
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    // The join comes before close, so serve's accept never runs on a descriptor that is closed or
    // already reused.
    thread_.join();
    ::close(listenFd_);
}

QString RawListener::url(const QString& pathWithQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathWithQuery);
}

std::vector<std::string> RawListener::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

int RawListener::connections() const
{
    std::lock_guard lock(mutex_);
    // Every accepted connection adds one record, even one closed at once, so this counts accepted
    // connections and not requests.
    return static_cast<int>(requests_.size());
}

void RawListener::serve()
{
    for (;;) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        // accept fails once the destructor has shut the socket down, and that ends the thread.
        if (fd < 0)
            return;
        size_t index = 0;
        {
            std::lock_guard lock(mutex_);
            index = requests_.size();
            // The record is reserved before handling, so its index stays fixed while handle fills
            // it in.
            requests_.emplace_back();
        }
        // Connections past the end of the script reuse the last step: with a two-step script, the
        // third and every later connection get step 1.
        handle(fd, script_[std::min(index, script_.size() - 1)], index);
        ::close(fd);
    }
}

void RawListener::handle(int fd, const Step& step, size_t index)
{
    // The record stays empty, and serve closes the socket without reading anything.
    if (step.closeAtOnce)
        return;
    std::string received;
    size_t wanted = std::string::npos;  // total bytes of the request once its headers are known
    bool continued = false;
    char buffer[65536];
    // Reads until the headers are in and then until the announced total has arrived; a client that
    // never sends the blank line is read until it closes.
    while (wanted == std::string::npos || received.size() < wanted) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // The peer closed or an error occurred; the reply is still sent below.
        if (n <= 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
        {
            std::lock_guard lock(mutex_);
            // Each chunk is copied into the record at once, so readers see a request that is still
            // arriving.
            requests_[index] = received;
        }
        // n is above zero here, so received holds at least one byte.
        if (received.front() == '\x16')
            return;  // a TLS handshake: this listener speaks plain HTTP only
        const size_t headerEnd = received.find(kHeaderEnd);
        // Waits for the end of the headers; once wanted is set it is never recomputed.
        if (headerEnd == std::string::npos || wanted != std::string::npos)
            continue;
        const std::string length = HeaderValue(received, "Content-Length");
        // Example: the blank line found at 96 with "Content-Length: 10" gives wanted 96 + 4 + 10 =
        // 110. Without the field, wanted is just the header size.
        wanted = headerEnd + 4 + (length.empty() ? 0 : std::stoull(length));
        // continued makes sure the interim 100 Continue goes out at most once per connection.
        if (!continued && HeaderValue(received, "Expect") == "100-continue") {
            SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
            continued = true;
        }
    }
    SendAll(fd, step.reply);
    if (step.end == End::Reset) {
        // A zero linger time makes close send a reset instead of the orderly end.
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        return;
    }
    if (step.end == End::Hold) {
        // Polls in 50 ms slices so that stopping_ is checked often. Bytes the client sends are
        // read and dropped, and the loop ends early when the client closes or errors.
        while (!stopping_) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return;
        }
        return;
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read the reply before the socket goes.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

std::string HeaderValue(const std::string& request, const std::string& name)
{
    // When there is no blank line, headerEnd is npos and the whole string is scanned.
    const size_t headerEnd = request.find(kHeaderEnd);
    // The first CRLF ends the request line, so header lines start after it and the request line is
    // never matched.
    size_t lineStart = request.find("\r\n");
    while (lineStart != std::string::npos && lineStart < headerEnd) {
        lineStart += 2;
        const size_t lineEnd = request.find("\r\n", lineStart);
        const std::string line = request.substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(':');
        // The colon must sit exactly at name.size(). This rejects longer names that share the
        // prefix, and a space before the colon.
        if (colon == name.size() && ::strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            // Leading spaces are skipped but trailing ones are kept.
            return line.substr(valueStart);
        }
        lineStart = lineEnd;
    }
    return {};
}

std::string BodyOf(const std::string& request)
{
    const size_t headerEnd = request.find(kHeaderEnd);
    // No blank line means no body, and the result is empty.
    return headerEnd == std::string::npos ? std::string() : request.substr(headerEnd + 4);
}

std::string RequestLine(const std::string& request)
{
    // With no CRLF the whole string is returned.
    return request.substr(0, request.find("\r\n"));
}

} // namespace blockdock::test
