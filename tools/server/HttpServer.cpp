#include "HttpServer.h"

#include "ChunkedBodyScanner.h"
#include "RequestHead.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace blockdock::server {

struct HttpServer::Connection {
    enum class State { Header, Body, Busy, Lingering };

    int fd = -1;
    std::string address;
    int port = 0;
    State state = State::Header;
    bool watched = false;
    Clock::time_point opened;
    Clock::time_point deadline;  // of the header, the body read here, or the lingering
    Clock::time_point lingerEnd;
    std::string buffer;          // received and not yet taken by the request handling
    // Known once the header is complete:
    std::size_t headerEnd = 0;
    BodyFraming framing = BodyFraming::None;
    std::size_t bodyLength = 0;
    std::size_t bodyLimit = 0;
    bool upload = false;
    bool expectContinue = false;
    Clock::time_point dispatched;
};

namespace {

using Clock = std::chrono::steady_clock;

std::string AddressText(const sockaddr_storage& address, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    return text;
}

// Waits for the socket to become ready for `events` until `deadline`, looking every 100 ms
// whether the server stops (after which `stopDeadline` applies too).
bool WaitFor(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stopping,
             const std::atomic<Clock::rep>& stopDeadline)
{
    while (true) {
        auto until = deadline;
        if (stopping)
            until = std::min(until, Clock::time_point(Clock::duration(stopDeadline.load())));
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd waiting{fd, events, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::min<long long>(left, 100)));
        if (ready > 0)
            return (waiting.revents & (events | POLLHUP | POLLERR)) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

constexpr std::string_view kPayloadTooLarge = "413 Payload Too Large";

// The whole reply with which the connection layer refuses a request before closing.
std::string RefusalReply(std::string_view status)
{
    std::string reply = "HTTP/1.1 ";
    reply.append(status);
    reply += "\r\nContent-Length: 0\r\nConnection: close\r\n";
    if (status == kUnsupportedMediaType)
        reply += "Accept-Encoding: identity\r\n";
    return reply + "\r\n";
}

}  // namespace

// One request as cpp-httplib reads and answers it: first the bytes the loop has gathered, then
// the socket, within the body's deadline. It hands out the request's header and body as the
// connection layer framed them and nothing beyond, so that no reader can take more of a body
// than was allowed, or the next request as part of this one; a chunked body that turns out
// malformed or too large is refused right here. Writes wait at most 20 s for the client.
class RequestStream final : public httplib::Stream {
public:
    RequestStream(HttpServer& server, HttpServer::Connection& connection)
        : server_(server), c_(connection), chunks_(connection.bodyLimit)
    {
    }

    bool is_readable() const override { return at_ < c_.buffer.size() || WaitFor(c_.fd, POLLIN, readDeadline(), server_.stopping_, server_.stopDeadline_); }
    bool is_writable() const override { return WaitFor(c_.fd, POLLOUT, Clock::now() + kWriteIdle, server_.stopping_, server_.stopDeadline_); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (refused_)
            return -1;
        const std::size_t left = leftOfRequest();
        if (left == 0 || size == 0)
            return 0;
        if (at_ == c_.buffer.size()) {
            const ssize_t got = receive();
            if (got <= 0)
                return got;
        }
        std::size_t n = std::min({size, left, c_.buffer.size() - at_});
        if (handed_ >= c_.headerEnd && c_.framing == BodyFraming::Chunked) {
            n = chunks_.scan(std::string_view(c_.buffer).substr(at_, n));
            if (const auto state = chunks_.state(); state == ChunkedBodyScanner::State::Malformed || state == ChunkedBodyScanner::State::TooLarge) {
                refuse(state == ChunkedBodyScanner::State::TooLarge ? kPayloadTooLarge : kBadRequest);
                return -1;
            }
        }
        std::memcpy(ptr, c_.buffer.data() + at_, n);
        at_ += n;
        handed_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // After a refusal nothing else goes out: the refusal was the reply.
        if (refused_)
            return -1;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t sent = ::send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (sent > 0) {
                done += static_cast<std::size_t>(sent);
            } else if ((errno != EAGAIN && errno != EINTR) || !is_writable()) {
                return -1;
            }
        }
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = c_.address;
        port = c_.port;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            ip = AddressText(local, port);
    }

    socket_t socket() const override { return c_.fd; }

    // True when the request's body has been read to its end and not refused.
    [[nodiscard]] bool bodyRead() const { return !refused_ && leftOfRequest() == 0; }
    // Leaves in the buffer only what came after this request.
    void dropTaken() { c_.buffer.erase(0, at_); }

private:
    static constexpr std::chrono::seconds kWriteIdle{20};

    // Bytes of the request not handed out yet, as far as known.
    std::size_t leftOfRequest() const
    {
        if (handed_ < c_.headerEnd)
            return c_.headerEnd - handed_;
        switch (c_.framing) {
        case BodyFraming::None:
            return 0;
        case BodyFraming::Length:
            return c_.headerEnd + c_.bodyLength - handed_;
        case BodyFraming::Chunked:
            return chunks_.state() == ChunkedBodyScanner::State::Reading ? std::numeric_limits<std::size_t>::max() : 0;
        }
        return 0;
    }

    // Reads more of the socket into the emptied buffer: the byte count, 0 at the end of the
    // input, -1 on an error or when the deadline passed.
    ssize_t receive()
    {
        c_.buffer.clear();
        at_ = 0;
        char piece[16 << 10];
        while (true) {
            const ssize_t got = ::recv(c_.fd, piece, sizeof piece, 0);
            if (got >= 0) {
                received_ += static_cast<std::size_t>(got);
                c_.buffer.append(piece, static_cast<std::size_t>(got));
                return got;
            }
            if ((errno != EAGAIN && errno != EINTR) || !WaitFor(c_.fd, POLLIN, readDeadline(), server_.stopping_, server_.stopDeadline_))
                return -1;
        }
    }

    void refuse(std::string_view status)
    {
        const std::string reply = RefusalReply(status);
        write(reply.data(), reply.size());
        refused_ = true;
    }

    // A body gets the floor plus its length at the least rate; a chunked one earns time as it comes.
    Clock::time_point readDeadline() const
    {
        const auto& limits = server_.limits_;
        const std::size_t bytes = std::max(c_.bodyLength, received_);
        return c_.dispatched + limits.bodyFloor + std::chrono::milliseconds(bytes * 1000 / limits.bodyRate);
    }

    HttpServer& server_;
    HttpServer::Connection& c_;
    ChunkedBodyScanner chunks_;
    std::size_t at_ = 0;        // next byte of the buffer to hand out
    std::size_t handed_ = 0;    // bytes of this request handed out
    std::size_t received_ = 0;  // bytes read from the socket
    bool refused_ = false;
};

HttpServer::HttpServer() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
}

HttpServer::~HttpServer()
{
    for (auto& [fd, connection] : connections_)
        ::close(fd);
    for (auto& [fd, address] : adopted_)
        ::close(fd);
    if (listener_ >= 0)
        ::close(listener_);
    ::close(wake_);
    ::close(epoll_);
}

void HttpServer::setLimits(ConnectionLimits limits)
{
    limits_ = std::move(limits);
    // What the replies announce about kept-alive connections.
    set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.headerTime).count());
}

int HttpServer::bind(const std::string& host, int port, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); status != 0) {
        error = host + ": " + ::gai_strerror(status);
        return 0;
    }
    for (addrinfo* at = found; at && listener_ < 0; at = at->ai_next) {
        const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        const int yes = 1;
        if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0 &&
            ::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listener_ = fd;
        } else {
            error = std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (listener_ < 0)
        return 0;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    int boundPort = 0;
    AddressText(bound, boundPort);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
    // cpp-httplib goes on streaming replies only while it sees a listening socket.
    svr_sock_ = listener_;
    return boundPort;
}

bool HttpServer::serve()
{
    if (listener_ < 0)
        return false;
    pool_ = std::make_unique<httplib::ThreadPool>(std::max(1u, threads_));
    serving_ = true;
    epoll_event events[256];
    while (!stopping_) {
        const int count = ::epoll_wait(epoll_, events, 256, 100);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            if (fd == listener_) {
                acceptAll();
            } else if (fd == wake_) {
                eventfd_t ignored = 0;
                ::eventfd_read(wake_, &ignored);
            } else if (const auto found = connections_.find(fd); found != connections_.end()) {
                readFrom(*found->second);
            }
        }
        takeBack();
        expire();
    }

    // Stopping: no new connections; waiting ones are closed; requests in flight get until
    // the grace ends to finish, then their reads and writes fail.
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    ::close(listener_);
    listener_ = -1;
    const Clock::time_point graceEnd{Clock::duration(stopDeadline_.load())};
    while (true) {
        takeBack();
        std::vector<Connection*> idle;
        bool busy = false;
        for (auto& [fd, connection] : connections_) {
            if (connection->state == Connection::State::Busy)
                busy = true;
            else
                idle.push_back(connection.get());
        }
        for (Connection* connection : idle)
            close(*connection);
        if (!busy)
            break;
        // Replies still streaming after the grace end at their next piece.
        if (Clock::now() >= graceEnd)
            svr_sock_ = INVALID_SOCKET;
        ::epoll_wait(epoll_, events, 256, 50);
        eventfd_t ignored = 0;
        ::eventfd_read(wake_, &ignored);
    }
    pool_->shutdown();
    pool_.reset();
    serving_ = false;
    return true;
}

void HttpServer::stop()
{
    // The grace is known before anyone sees the stop.
    stopDeadline_ = (Clock::now() + limits_.stopGrace).time_since_epoch().count();
    stopping_ = true;
    ::eventfd_write(wake_, 1);
}

void HttpServer::acceptAll()
{
    while (true) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: the oldest connection still waiting for its header gives way.
            if ((errno == EMFILE || errno == ENFILE) && makeRoomFor({}))
                continue;
            return;
        }
        int port = 0;
        std::string address = AddressText(peer, port);
        open(fd, std::move(address), port);
    }
}

void HttpServer::adopt(int fd, std::string address)
{
    {
        std::lock_guard guard(returnedMutex_);
        adopted_.emplace_back(fd, std::move(address));
    }
    ::eventfd_write(wake_, 1);
}

void HttpServer::open(int fd, std::string address, int port)
{
    if (address.empty() || !makeRoomFor(address)) {
        ::close(fd);
        return;
    }
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->address = std::move(address);
    connection->port = port;
    connection->opened = Clock::now();
    connection->deadline = connection->opened + limits_.headerTime;
    ++perAddress_[connection->address];
    Connection& added = *connections_.emplace(fd, std::move(connection)).first->second;
    watch(added, true);
}

bool HttpServer::makeRoomFor(const std::string& address)
{
    if (!address.empty() && (limits_.perAddress == 0 || perAddress_[address] < limits_.perAddress))
        return true;
    Connection* oldest = nullptr;
    for (auto& [fd, connection] : connections_) {
        if (connection->state == Connection::State::Header && (address.empty() || connection->address == address) &&
            (!oldest || connection->opened < oldest->opened))
            oldest = connection.get();
    }
    if (!oldest)
        return false;
    close(*oldest);
    return true;
}

void HttpServer::watch(Connection& connection, bool on)
{
    if (connection.watched == on)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = connection.fd;
    ::epoll_ctl(epoll_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, connection.fd, &event);
    connection.watched = on;
}

void HttpServer::readFrom(Connection& connection)
{
    // Reads only as far as the request needs (the rest stays in the socket for the request
    // thread), and a few pieces at a time, so that one fast sender does not hold up the loop.
    char chunk[16 << 10];
    for (int piece = 0; piece < 16; ++piece) {
        const ssize_t got = ::recv(connection.fd, chunk, sizeof chunk, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0)
            return close(connection);  // the client is gone, or closed its side while we linger
        if (connection.state == Connection::State::Lingering) {
            connection.deadline = std::min(Clock::now() + limits_.lingerIdle, connection.lingerEnd);
            continue;
        }
        connection.buffer.append(chunk, static_cast<std::size_t>(got));
        checkRequest(connection);
        if (connection.state == Connection::State::Busy)
            return;
    }
}

// Decides, from what has arrived, whether the request is ready for a request thread.
void HttpServer::checkRequest(Connection& connection)
{
    if (connection.headerEnd == 0) {
        // Empty lines before a request line (some clients end a body with one) are no request.
        while (connection.buffer.starts_with("\r\n"))
            connection.buffer.erase(0, 2);
        const auto end = connection.buffer.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (connection.buffer.size() > limits_.maxHeaderBytes)
                refuse(connection, "431 Request Header Fields Too Large");
            return;
        }
        connection.headerEnd = end + 4;
        const RequestHead head = ParseRequestHead(std::string_view(connection.buffer.data(), end));
        if (!head.refusal.empty())
            return refuse(connection, head.refusal);
        connection.upload = std::find(limits_.uploadPaths.begin(), limits_.uploadPaths.end(), head.path) != limits_.uploadPaths.end();
        connection.framing = head.framing;
        connection.bodyLength = head.bodyLength;
        connection.bodyLimit = connection.upload ? limits_.maxUploadBody : limits_.maxFormBody;
        connection.expectContinue = head.expectContinue;
        if (connection.bodyLength > connection.bodyLimit)
            return refuse(connection, kPayloadTooLarge);
        // Bodies of uploads, chunked bodies and those the client sends only when asked to are
        // read by the request thread; other bodies are small and gathered here first.
        if (connection.upload || connection.framing == BodyFraming::Chunked || connection.expectContinue)
            return dispatch(connection);
        connection.state = Connection::State::Body;
        connection.deadline = Clock::now() + limits_.bodyFloor +
                              std::chrono::milliseconds(connection.bodyLength * 1000 / limits_.bodyRate);
    }
    if (connection.buffer.size() >= connection.headerEnd + connection.bodyLength)
        dispatch(connection);
}

void HttpServer::dispatch(Connection& connection)
{
    watch(connection, false);
    connection.state = Connection::State::Busy;
    connection.dispatched = Clock::now();
    pool_->enqueue([this, &connection] { handle(connection); });
}

// On a request thread: one request, answered by cpp-httplib's routing.
void HttpServer::handle(Connection& connection)
{
    RequestStream stream(*this, connection);
    // Uploads may be left unread (a refused token); such a connection ends after its reply.
    const bool closeAfter = stopping_ || connection.upload;
    bool clientCloses = false;
    bool keep = false;
    try {
        const bool answered = process_request(stream, closeAfter, clientCloses, nullptr);
        keep = answered && !closeAfter && !clientCloses && stream.bodyRead();
        stream.dropTaken();
    } catch (...) {
        // The connection goes back to the loop in any case, or a stop would wait for it forever.
    }
    handBack(connection, keep);
}

void HttpServer::handBack(Connection& connection, bool keep)
{
    {
        std::lock_guard guard(returnedMutex_);
        returned_.emplace_back(&connection, keep);
    }
    ::eventfd_write(wake_, 1);
}

void HttpServer::takeBack()
{
    std::vector<std::pair<Connection*, bool>> returned;
    std::vector<std::pair<int, std::string>> adopted;
    {
        std::lock_guard guard(returnedMutex_);
        returned.swap(returned_);
        adopted.swap(adopted_);
    }
    for (auto& [fd, address] : adopted) {
        if (stopping_ || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
            ::close(fd);
        else
            open(fd, std::move(address), 0);
    }
    for (const auto& [connection, keep] : returned) {
        if (stopping_) {
            close(*connection);
        } else if (keep) {
            // Kept alive: the next request has the header time from now, and may be here already.
            connection->state = Connection::State::Header;
            connection->headerEnd = connection->bodyLength = connection->bodyLimit = 0;
            connection->framing = BodyFraming::None;
            connection->upload = connection->expectContinue = false;
            connection->deadline = Clock::now() + limits_.headerTime;
            watch(*connection, true);
            checkRequest(*connection);
        } else {
            linger(*connection);
        }
    }
}

void HttpServer::refuse(Connection& connection, std::string_view status)
{
    const std::string reply = RefusalReply(status);
    [[maybe_unused]] const ssize_t sent = ::send(connection.fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    linger(connection);
}

// Closes our side and reads what the client still sends for a while, so that closing does
// not reset the connection before the client has read our reply.
void HttpServer::linger(Connection& connection)
{
    ::shutdown(connection.fd, SHUT_WR);
    connection.state = Connection::State::Lingering;
    connection.buffer.clear();
    connection.buffer.shrink_to_fit();
    connection.lingerEnd = Clock::now() + limits_.lingerMax;
    connection.deadline = std::min(Clock::now() + limits_.lingerIdle, connection.lingerEnd);
    watch(connection, true);
}

void HttpServer::close(Connection& connection)
{
    watch(connection, false);
    ::close(connection.fd);
    if (const auto count = perAddress_.find(connection.address); count != perAddress_.end() && --count->second == 0)
        perAddress_.erase(count);
    connections_.erase(connection.fd);
}

void HttpServer::expire()
{
    const auto now = Clock::now();
    std::vector<Connection*> late;
    for (auto& [fd, connection] : connections_) {
        if (connection->state != Connection::State::Busy && connection->deadline <= now)
            late.push_back(connection.get());
    }
    for (Connection* connection : late) {
        if (connection->state == Connection::State::Lingering || (connection->state == Connection::State::Header && connection->buffer.empty()))
            close(*connection);
        else
            refuse(*connection, "408 Request Timeout");
    }
}

}  // namespace blockdock::server
