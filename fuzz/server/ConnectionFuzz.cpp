// The connection layer end to end on an in-memory connection: the bytes are one client's whole
// input, sent to the server over a socket pair, and what comes back is checked. Whatever the
// framing, no handler sees more of a body than the limits allow, the replies are whole HTTP/1.1
// responses one after the other, and nothing follows one that closes the connection.
#include "FuzzSupport.h"
#include "HttpServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace blockdock::server;

constexpr std::size_t kFormLimit = 1024;
constexpr std::size_t kUploadLimit = 8192;

// One server for the whole run, as a real one serves many clients; it is never stopped. It has
// no GET routes, so that no reply is to a HEAD request, whose length stands for no body.
HttpServer& Server()
{
    static HttpServer* const server = [] {
        auto* http = new HttpServer;
        http->Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            Check(req.body.size() <= kFormLimit);
            res.set_content(req.body, "text/plain");
        });
        http->Post("/up", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
            std::size_t size = 0;
            const auto count = [&size](const char*, std::size_t length) {
                size += length;
                Check(size <= kUploadLimit);
                return true;
            };
            const bool read = req.is_multipart_form_data() ? reader([](const httplib::MultipartFormData&) { return true; }, count) : reader(count);
            res.set_content(read ? std::to_string(size) : "broken", "text/plain");
        });
        ConnectionLimits limits;
        limits.maxHeaderBytes = 4096;
        limits.maxFormBody = kFormLimit;
        limits.maxUploadBody = kUploadLimit;
        limits.uploadPaths = {"/up"};
        limits.perAddress = 0;
        http->setLimits(limits);
        http->setThreads(2);
        std::string error;
        // The listener is never used: it tells the request handling that the server runs.
        Check(http->bind("127.0.0.1", 0, error) > 0);
        std::thread([http] { http->serve(); }).detach();
        return http;
    }();
    return *server;
}

// Sends the input and shuts the sending side, reading replies all along, until the server closes.
std::string Exchange(std::string_view input)
{
    int ends[2];
    Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    Server().adopt(ends[1], "fuzz");
    const int fd = ends[0];
    Check(::fcntl(fd, F_SETFL, O_NONBLOCK) == 0);
    std::string replies;
    bool shut = false;
    while (true) {
        if (input.empty() && !shut) {
            ::shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd ready{fd, static_cast<short>(POLLIN | (input.empty() ? 0 : POLLOUT)), 0};
        // libFuzzer's timer signal may cut a wait short.
        const int count = ::poll(&ready, 1, -1);
        Check(count == 1 || (count < 0 && errno == EINTR));
        if (ready.revents & POLLOUT) {
            const ssize_t sent = ::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
            if (sent > 0)
                input.remove_prefix(static_cast<std::size_t>(sent));
            else if (errno != EAGAIN && errno != EINTR)
                input = {};  // the server stopped reading
        }
        if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16 << 10];
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got > 0)
                replies.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
    }
    ::close(fd);
    return replies;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Walks the replies: each a status line, fields with a Content-Length (but for "100 Continue")
// and that many bytes; after a reply that closes the connection, nothing.
void CheckReplies(std::string_view replies)
{
    bool closed = false;
    while (!replies.empty()) {
        Check(!closed && replies.starts_with("HTTP/1.1 ") && replies.size() >= 12);
        const auto headEnd = replies.find("\r\n\r\n");
        Check(headEnd != std::string_view::npos);
        const std::string_view head = replies.substr(0, headEnd + 2);
        const bool interim = head.starts_with("HTTP/1.1 100 ");
        std::size_t length = 0;
        bool hasLength = false;
        for (std::size_t at = head.find("\r\n") + 2; at < head.size();) {
            const std::string_view line = head.substr(at, head.find("\r\n", at) - at);
            at += line.size() + 2;
            if (StartsWithIgnoringCase(line, "Content-Length: ")) {
                length = std::stoul(std::string(line.substr(16)));
                hasLength = true;
            } else if (StartsWithIgnoringCase(line, "Connection: close")) {
                closed = true;
            }
        }
        Check(interim || hasLength);
        Check(replies.size() >= headEnd + 4 + length);
        replies.remove_prefix(headEnd + 4 + length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckReplies(Exchange(std::string_view(reinterpret_cast<const char*>(data), size)));
    return 0;
}
