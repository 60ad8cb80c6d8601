/*
 * Serves one window: a listening Unix socket named after a random handle in the runtime folder, an
 * optional alias symlink to it, and an eventfd that stops every thread. An accept thread gives
 * each same-user connection its own thread, which dispatches frames to the handlers until the peer
 * goes, an answer cannot be sent, or the eventfd is written. The accept thread joins finished
 * connection threads before adding another; the destructor removes the names, writes the eventfd
 * and joins the rest.
 */
#include "HostLinkWindow.h"

#include "FrameIo.h"
#include "HostLinkTrace.h"
#include "WindowSocket.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <list>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace blockdock {

using namespace hostlink;

namespace {

struct Connection {
    UniqueFd fd;
    std::thread thread;
    // Set last by the serving thread, so true means its thread has left the read loop and can be
    // joined.
    std::atomic<bool> done = false;
};

struct Listener {
    UniqueFd fd;
    WindowHandle handle = 0;
};

// Binds a fresh random handle. bind() refuses a name that exists, so two windows never share
// one; a name left by a dead owner is removed by the probe and taken on a later round.
std::optional<Listener> bindFreshHandle(const QString& folder)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Handles run from 1 to 0x7FFFFFFF; each attempt draws a new one, up to 100 tries.
        const WindowHandle handle = QRandomGenerator::system()->bounded(1u, 0x80000000u);
        const QByteArray path = WindowSocketPath(folder, handle);
        sockaddr_un address;
        if (!FillAddress(address, path))
            return std::nullopt;
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd)
            return std::nullopt;
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ::chmod(path.constData(), 0600);
            if (::listen(fd.get(), SOMAXCONN) != 0) {
                ::unlink(path.constData());
                return std::nullopt;
            }
            return Listener{std::move(fd), handle};
        }
        // Any bind error other than a taken name ends the search.
        if (errno != EADDRINUSE)
            return std::nullopt;
        ConnectToWindow(folder, handle);
    }
    return std::nullopt;
}

bool registerAlias(const QString& folder, const QString& alias, WindowHandle handle)
{
    const QByteArray path = AliasPath(folder, alias);
    const QByteArray target = WindowFileName(handle);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // symlink fails when the name exists, so two windows cannot both create the alias.
        if (::symlink(target.constData(), path.constData()) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        // On a taken name the holder is checked: a live one keeps the alias, otherwise the stale
        // link is removed and creation retried, three times at most.
        const auto holder = ReadAlias(folder, alias);
        if (holder && ConnectToWindow(folder, *holder)) {
            qCWarning(lcHostLink) << "the alias" << alias << "belongs to the live window" << *holder;
            return false;
        }
        ::unlink(path.constData());
    }
    return false;
}

} // namespace

struct HostLinkWindow::State {
    QString folder;
    QString alias;
    HostLinkHandlers handlers;
    Listener listener;
    UniqueFd wake;
    std::thread acceptThread;
    std::mutex mutex;
    // unique_ptr nodes in a list keep each Connection at a fixed address, which its thread
    // captures by reference.
    std::list<std::unique_ptr<Connection>> connections;

    void acceptLoop();
    void serve(Connection& connection);
    bool handle(const Frame& frame, int fd);
    void reapFinished();
};

void HostLinkWindow::State::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listener.fd.get(), POLLIN, 0}, {wake.get(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        // Failed accepts and peers of another user are dropped and the loop goes on.
        UniqueFd fd(::accept4(listener.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd || !PeerIsSameUser(fd.get()))
            continue;
        LimitSendTime(fd.get());
        // Joining finished threads here keeps the list from filling with dead connections.
        reapFinished();
        const std::lock_guard lock(mutex);
        auto& connection = *connections.emplace_back(std::make_unique<Connection>());
        connection.fd = std::move(fd);
        connection.thread = std::thread([this, &connection] { serve(connection); });
    }
}

void HostLinkWindow::State::serve(Connection& connection)
{
    // The eventfd is never read, so once written it stays readable and wakes every connection's
    // read.
    while (const auto frame = ReadFrame(connection.fd.get(), wake.get())) {
        if (!handle(*frame, connection.fd.get()))
            break;
    }
    // Tell the peer at once; the descriptor itself is closed when the thread is reaped.
    ::shutdown(connection.fd.get(), SHUT_RDWR);
    connection.done = true;
}

bool HostLinkWindow::State::handle(const Frame& frame, int fd)
{
    if (const auto* post = std::get_if<PostFrame>(&frame)) {
        if (handlers.posted)
            handlers.posted(post->message);
        return true;
    }
    if (const auto* copy = std::get_if<CopyDataFrame>(&frame)) {
        const bool result = handlers.copyData && handlers.copyData(copy->sender, copy->code, copy->text);
        // A failed write of the answer ends this connection.
        return WriteFrame(fd, CopyDataResultFrame{result});
    }
    if (const auto* text = std::get_if<SetTextFrame>(&frame)) {
        if (handlers.textSet)
            handlers.textSet(text->text);
        return true;
    }
    qCWarning(lcHostLink) << "dropping a connection: a result frame sent to a window";
    return false;
}

void HostLinkWindow::State::reapFinished()
{
    const std::lock_guard lock(mutex);
    for (auto it = connections.begin(); it != connections.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<HostLinkWindow> HostLinkWindow::open(const QString& runtimeDir, HostLinkHandlers handlers,
                                                     const QString& alias)
{
    if (!alias.isEmpty() && !IsValidAlias(alias))
        return nullptr;
    auto state = std::make_unique<State>();
    state->folder = runtimeDir;
    state->handlers = std::move(handlers);
    // Made before binding, so no socket file is created when it fails.
    state->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC));
    if (!state->wake)
        return nullptr;
    auto listener = bindFreshHandle(runtimeDir);
    if (!listener) {
        qCWarning(lcHostLink) << "cannot open a window in" << runtimeDir;
        return nullptr;
    }
    state->listener = std::move(*listener);
    // On failure the socket file is removed so the unused handle does not stay in the folder.
    if (!alias.isEmpty() && !registerAlias(runtimeDir, alias, state->listener.handle)) {
        ::unlink(WindowSocketPath(runtimeDir, state->listener.handle).constData());
        return nullptr;
    }
    state->alias = alias;
    State* s = state.get();
    // Started only once the state is complete, since the thread reads the listener and the
    // handlers.
    state->acceptThread = std::thread([s] { s->acceptLoop(); });
    return std::unique_ptr<HostLinkWindow>(new HostLinkWindow(std::move(state)));
}

HostLinkWindow::HostLinkWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}

HostLinkWindow::~HostLinkWindow()
{
    State& s = *state_;
    // The alias is removed only while it still points at this handle, leaving one another window
    // has since taken.
    if (!s.alias.isEmpty() && ReadAlias(s.folder, s.alias) == s.listener.handle)
        ::unlink(AliasPath(s.folder, s.alias).constData());
    ::unlink(WindowSocketPath(s.folder, s.listener.handle).constData());
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(s.wake.get(), &one, sizeof one);
    // The accept thread ends first, so no connection is added while the list is being joined.
    s.acceptThread.join();
    for (auto& connection : s.connections)
        connection->thread.join();
}

WindowHandle HostLinkWindow::handle() const
{
    return state_->listener.handle;
}

} // namespace blockdock
