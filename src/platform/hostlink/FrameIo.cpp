/*
 * Moves whole frames over a stream socket by looping send and recv over partial transfers and
 * EINTR. Reading takes the fixed header first, checks the announced length, then reads exactly
 * that many body bytes and decodes them. An optional wake descriptor lets another thread end a
 * blocked read.
 */
#include "FrameIo.h"

#include "HostLinkTrace.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace blockdock::hostlink {

namespace {

bool readExact(int fd, char* data, std::size_t size, int wakeFd)
{
    while (size > 0) {
        if (wakeFd >= 0) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // The wake descriptor wins even when data is also waiting.
            if (fds[1].revents != 0)
                return false;
        }
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero from recv is end of stream.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFrame(int fd, const Frame& frame)
{
    const QByteArray bytes = EncodeFrame(frame);
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    // An empty encoding means the body exceeded MaxFrameBody, and nothing is sent.
    if (left == 0)
        return false;
    while (left > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<Frame> ReadFrame(int fd, int wakeFd)
{
    char header[FrameHeaderSize];
    if (!readExact(fd, header, sizeof header, wakeFd))
        return std::nullopt;
    const auto size = DecodeFrameHeader(header);
    if (!size) {
        qCWarning(lcHostLink) << "dropping a connection: frame length out of range";
        return std::nullopt;
    }
    // Allocated only after the header check, so never more than MaxFrameBody bytes.
    std::vector<char> body(*size);
    if (!readExact(fd, body.data(), body.size(), wakeFd))
        return std::nullopt;
    auto frame = DecodeFrameBody(body.data(), body.size());
    if (!frame)
        qCWarning(lcHostLink) << "dropping a connection: malformed frame of kind" << int(body[0]);
    return frame;
}

} // namespace blockdock::hostlink
