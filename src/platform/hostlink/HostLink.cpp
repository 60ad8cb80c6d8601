/*
 * Sends frames to windows by handle, keeping a map from each target to a shared Connection that
 * holds a socket and a mutex. Each call first takes the short map lock to find or create the
 * entry, then the entry's own lock, which the caller keeps while it writes and, for copy-data,
 * reads the reply. A failed write drops the socket so the next call reconnects.
 */
#include "HostLink.h"

#include "FrameIo.h"
#include "UniqueFd.h"
#include "WindowSocket.h"

#include <poll.h>

namespace blockdock {

using namespace hostlink;

struct HostLink::Connection {
    std::mutex mutex;
    UniqueFd fd;
};

namespace {

// A window never writes unasked, so a readable idle connection means it was closed.
bool stillOpen(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // Zero ready means nothing to read and no hangup; a ready descriptor or a poll error counts as
    // closed.
    return ::poll(&p, 1, 0) == 0;
}

} // namespace

HostLink::HostLink(QString runtimeDir, WindowHandle self) : folder_(std::move(runtimeDir)), self_(self) {}

HostLink::~HostLink() = default;

std::shared_ptr<HostLink::Connection> HostLink::connect(WindowHandle target, std::unique_lock<std::mutex>& lock)
{
    std::shared_ptr<Connection> connection;
    {
        const std::lock_guard mapLock(mutex_);
        auto& slot = connections_[target];
        if (!slot)
            slot = std::make_shared<Connection>();
        connection = slot;
    }
    // The map lock is already released, so waiting here blocks only callers for this target. The
    // lock moves into the caller's object and stays held after return.
    lock = std::unique_lock(connection->mutex);
    if (connection->fd && !stillOpen(connection->fd.get()))
        connection->fd.reset();
    if (!connection->fd)
        connection->fd = ConnectToWindow(folder_, target);
    // The entry stays even when the window is dead: a thread may be waiting on its lock, and two
    // entries for one target would break the order of what is sent.
    return connection->fd ? connection : nullptr;
}

bool HostLink::isWindow(WindowHandle target)
{
    std::unique_lock<std::mutex> lock;
    return connect(target, lock) != nullptr;
}

WindowHandle HostLink::findWindow(const QString& alias)
{
    const auto handle = ReadAlias(folder_, alias);
    return handle && isWindow(*handle) ? *handle : 0;
}

bool HostLink::write(WindowHandle target, const Frame& frame)
{
    std::unique_lock<std::mutex> lock;
    const auto connection = connect(target, lock);
    if (!connection)
        return false;
    if (WriteFrame(connection->fd.get(), frame))
        return true;
    connection->fd.reset();
    return false;
}

bool HostLink::post(WindowHandle target, const Message& message)
{
    return write(target, PostFrame{message});
}

std::optional<bool> HostLink::sendCopyData(WindowHandle target, std::uint32_t code, const QString& text)
{
    std::unique_lock<std::mutex> lock;
    const auto connection = connect(target, lock);
    if (!connection)
        return std::nullopt;
    if (WriteFrame(connection->fd.get(), CopyDataFrame{self_, code, text})) {
        // The lock still held keeps other senders' frames off the socket between request and
        // reply; any reply other than a result frame drops the connection.
        const auto reply = ReadFrame(connection->fd.get());
        if (const auto* result = reply ? std::get_if<CopyDataResultFrame>(&*reply) : nullptr)
            return result->result;
    }
    connection->fd.reset();
    return std::nullopt;
}

bool HostLink::setWindowText(WindowHandle target, const QString& text)
{
    return write(target, SetTextFrame{text});
}

} // namespace blockdock
