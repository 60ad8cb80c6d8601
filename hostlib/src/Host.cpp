/*
 * Runs the host's end of a socket link between windows. It opens a listening window in the user's
 * runtime folder, accepts connections only from the same user, decodes their frames, and hands
 * posts, copy-data and text frames to the caller's callbacks. One epoll set holds the listener, a
 * timer, the panel's exit descriptor and each accepted connection. The timer looks for the started
 * panel's alias every 50 ms until the panel window is found, and dispatch drains the set one event
 * at a time. Outgoing frames travel over cached connections keyed by target window, which are
 * reconnected when the peer has closed them; copyData then reads its reply on that same
 * connection.
 */
#include "Host.h"

#include "Utf.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

using namespace blockdock::host;

namespace {

constexpr std::uint32_t UM_HOST_REQUEST = 0x400 + 104;
constexpr std::uint32_t UM_HOST_COMMAND = 0x400 + 2020;
const std::string PanelAlias = "panel";

// Loops until every byte is sent and retries on EINTR. MSG_NOSIGNAL turns a closed peer into an
// EPIPE error instead of SIGPIPE. A zero-byte send or any other error ends with false, and an
// empty string also yields false.
bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return !bytes.empty();
}

// A window never writes unasked, so an idle connection that has become readable was closed.
bool stillOpen(int fd)
{
    // A zero timeout makes poll a non-blocking check: zero ready descriptors means no data and no
    // hangup, so the connection counts as open. Readable data, POLLHUP, an error or a failing poll
    // all count as closed.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

} // namespace

// Each accepted connection has its own FrameReader, which keeps partial bytes between reads so a
// frame split across several recv calls is put back together.
struct blockdock_host::Incoming {
    UniqueFd fd;
    FrameReader reader;
};

// The steps run in order: keep the callbacks, find the folder, make the epoll and timer
// descriptors, then open the listening window. Any failure returns nullptr with errno set, and the
// unique_ptr closes whatever was already made. EACCES marks an unusable folder, and EADDRNOTAVAIL
// marks a window failure that set no errno of its own.
std::unique_ptr<blockdock_host> blockdock_host::open(const blockdock_host_callbacks& callbacks)
{
    std::unique_ptr<blockdock_host> host(new blockdock_host);
    host->callbacks_ = callbacks;
    std::string error;
    auto folder = UserRuntimeFolder(error);
    if (!folder) {
        errno = EACCES;
        return nullptr;
    }
    host->folder_ = std::move(*folder);
    host->epoll_ = UniqueFd(::epoll_create1(EPOLL_CLOEXEC));
    host->timer_ = UniqueFd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!host->epoll_ || !host->timer_)
        return nullptr;
    auto listener = OpenWindow(host->folder_, error);
    if (!listener) {
        if (errno == 0)
            errno = EADDRNOTAVAIL;
        return nullptr;
    }
    host->listener_ = std::move(*listener);
    // The listener and the timer are both in the set from the start, but a fresh timerfd is
    // disarmed until startPanel arms it.
    host->watch(host->listener_.fd.get(), EPOLLIN, EPOLL_CTL_ADD);
    host->watch(host->timer_.get(), EPOLLIN, EPOLL_CTL_ADD);
    return host;
}

// Only a host whose listener was opened has a window file to remove. The descriptors close through
// their UniqueFd members.
blockdock_host::~blockdock_host()
{
    if (listener_.fd)
        RemoveWindowFile(folder_, listener_.handle);
}

// Stores the reason for error() and returns false, so callers can write return fail(...).
bool blockdock_host::fail(std::string reason)
{
    error_ = std::move(reason);
    return false;
}

// The result of epoll_ctl is not checked. data.fd carries the descriptor number, which lets
// handleReady tell the sources apart.
void blockdock_host::watch(int fd, std::uint32_t events, int operation)
{
    epoll_event event{};
    event.events = events;
    event.data.fd = fd;
    ::epoll_ctl(epoll_.get(), operation, fd, &event);
}

void blockdock_host::log(const std::string& line)
{
    if (callbacks_.log)
        callbacks_.log(this, callbacks_.context, line.c_str());
}

// Only one started panel is allowed at a time. On success its exit descriptor joins the set and
// the timer starts looking for its window.
bool blockdock_host::startPanel(const std::string& program, const std::optional<std::string>& argument,
                                bool stdoutToStderr)
{
    if (panel_.running())
        return fail("the panel this host started is still running");
    if (!panel_.start(program, argument, stdoutToStderr, error_))
        return false;
    watch(panel_.exitFd(), EPOLLIN, EPOLL_CTL_ADD);
    setTimer(true);
    return true;
}

void blockdock_host::setTimer(bool on)
{
    // An interval and first expiry of 50,000,000 ns (50 ms) arm the timer; an all-zero itimerspec
    // disarms it.
    const timespec period{0, on ? 50'000'000 : 0};
    const itimerspec spec{period, period};
    ::timerfd_settime(timer_.get(), 0, &spec, nullptr);
}

// The cached window is reused only while a connection to it can still be made; otherwise the alias
// is read again. When no live alias is found, panelWindow_ keeps its old value, so send then
// reports that window as not alive.
std::uint64_t blockdock_host::panelWindow()
{
    if (panelWindow_ != 0 && isWindow(panelWindow_))
        return panelWindow_;
    lookForPanelWindow();
    return panelWindow_;
}

// The timer stops once the alias names a live window, so polling ends at the first success.
void blockdock_host::lookForPanelWindow()
{
    const auto alias = ReadAlias(folder_, PanelAlias);
    if (alias && isWindow(*alias)) {
        setTimer(false);
        adoptPanelWindow(*alias);
    }
}

void blockdock_host::adoptPanelWindow(std::uint64_t window)
{
    // Zero and repeated windows are ignored, so the panel_window callback fires only when the
    // window changes.
    if (window == 0 || window == panelWindow_)
        return;
    panelWindow_ = window;
    if (callbacks_.panel_window)
        callbacks_.panel_window(this, callbacks_.context, window);
}

// Aliveness is tested by connecting, and a successful connection stays cached in outgoing_ for
// later sends.
bool blockdock_host::isWindow(std::uint64_t window)
{
    return connectTo(window) >= 0;
}

int blockdock_host::connectTo(std::uint64_t target)
{
    auto it = outgoing_.find(target);
    // A cached connection that the peer has closed is dropped so the block below connects afresh.
    // If ConnectToWindow fails, the result is -1 and nothing is cached.
    if (it != outgoing_.end() && !stillOpen(it->second.get())) {
        outgoing_.erase(it);
        it = outgoing_.end();
    }
    if (it == outgoing_.end()) {
        UniqueFd fd = ConnectToWindow(folder_, target);
        if (!fd)
            return -1;
        it = outgoing_.emplace(target, std::move(fd)).first;
    }
    return it->second.get();
}

// Target 0 means no panel window is known. When a write fails, the cached connection is dropped so
// the next send reconnects.
bool blockdock_host::send(std::uint64_t target, const Frame& frame)
{
    if (target == 0)
        return fail("no panel window is known or alive");
    const int fd = connectTo(target);
    if (fd < 0)
        return fail("the window " + std::to_string(target) + " is not alive");
    if (writeAll(fd, EncodeFrame(frame)))
        return true;
    outgoing_.erase(target);
    return fail("the window " + std::to_string(target) + " did not take the message");
}

bool blockdock_host::post(const PostFrame& message)
{
    return send(panelWindow(), message);
}

// Sends a CopyDataFrame carrying this host's window, the code and the UTF-16 text, then reads the
// same connection until a CopyDataResultFrame arrives and stores 1 or 0 in result. Any other
// frame, a malformed stream, EOF or a read error drops the connection and fails.
bool blockdock_host::copyData(std::uint32_t code, const std::string& text, int* result)
{
    const auto utf16 = Utf16FromUtf8(text);
    if (!utf16)
        return fail("the text is not UTF-8");
    const std::uint64_t target = panelWindow();
    // A successful send leaves the target's connection in outgoing_, so the at() lookup below
    // finds it.
    if (!send(target, CopyDataFrame{listener_.handle, code, *utf16}))
        return false;
    // The answer comes on the same connection before anything else.
    const int fd = outgoing_.at(target).get();
    FrameReader reader;
    Frame answer;
    // next() is tried before each recv, so a complete frame already buffered is taken before any
    // further read.
    for (;;) {
        const auto status = reader.next(answer);
        if (status == FrameReader::Status::Ready) {
            if (const auto* r = std::get_if<CopyDataResultFrame>(&answer)) {
                if (result)
                    *result = r->result ? 1 : 0;
                return true;
            }
            break;
        }
        if (status == FrameReader::Status::Bad)
            break;
        char chunk[64];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reader.append(chunk, static_cast<std::size_t>(n));
    }
    outgoing_.erase(target);
    return fail("the window " + std::to_string(target) + " closed the link before it answered");
}

// Posts UM_HOST_COMMAND with wParam 2 and this host's window as lParam. If no panel started here
// is running, or timeoutMs is 0, the call returns right after the post. Otherwise it waits on the
// pidfd and reaps the process, so panel_exited runs inside this call.
bool blockdock_host::endPanel(int timeoutMs)
{
    if (!post(PostFrame{UM_HOST_COMMAND, 2, static_cast<std::int64_t>(listener_.handle)}))
        return false;
    if (!panel_.running() || timeoutMs == 0)
        return true;
    if (!panel_.waitForExit(timeoutMs))
        return fail("the panel did not exit within " + std::to_string(timeoutMs) + " ms");
    panelEnded();
    return true;
}

void blockdock_host::panelEnded()
{
    // The descriptor is taken before reap, because reap resets the pidfd. When the process is
    // still running, reap returns nothing and the watch and timer stay as they are.
    const int fd = panel_.exitFd();
    const auto exit = panel_.reap();
    if (!exit)
        return;
    watch(fd, 0, EPOLL_CTL_DEL);
    setTimer(false);
    if (callbacks_.panel_exited)
        callbacks_.panel_exited(this, callbacks_.context, exit->exitCode, exit->crashed ? 1 : 0);
}

// Waits on the epoll descriptor itself, which becomes readable when any watched source is ready. A
// timeout or EINTR still runs dispatch, which then finds nothing to do.
bool blockdock_host::wait(int timeoutMs)
{
    pollfd p{epoll_.get(), POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) < 0 && errno != EINTR)
        return fail(std::string("cannot wait: ") + std::strerror(errno));
    dispatch();
    return true;
}

void blockdock_host::dispatch()
{
    // One event at a time: a callback may dispatch again (a host running a nested event loop),
    // and every event taken is handled before the next one is.
    for (;;) {
        epoll_event event{};
        // maxevents 1 with timeout 0 takes a single ready event without blocking; a result of 0
        // means the set is drained.
        const int n = ::epoll_wait(epoll_.get(), &event, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        handleReady(event.data.fd);
    }
}

void blockdock_host::handleReady(int fd)
{
    if (fd == listener_.fd.get()) {
        acceptAll();
    } else if (fd == timer_.get()) {
        // The expiry count is read only to clear the timer's readiness; otherwise epoll would
        // report the timer again at once.
        std::uint64_t ticks;
        [[maybe_unused]] const auto n = ::read(fd, &ticks, sizeof ticks);
        lookForPanelWindow();
    } else if (panel_.running() && fd == panel_.exitFd()) {
        panelEnded();
    } else {
        serve(fd);
    }
}

void blockdock_host::acceptAll()
{
    // Accepts until accept4 fails, retrying on EINTR and ECONNABORTED. A connection from another
    // user is closed when its UniqueFd leaves scope at continue.
    for (;;) {
        UniqueFd fd(::accept4(listener_.fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!PeerIsSameUser(fd.get())) {
            log("dropping a connection from a process of another user");
            continue;
        }
        LimitSendTime(fd.get());
        // The descriptor number keys both incoming_ and the epoll data, which lets serve find the
        // connection from an event.
        const int key = fd.get();
        auto connection = std::make_unique<Incoming>();
        connection->fd = std::move(fd);
        incoming_.emplace(key, std::move(connection));
        watch(key, EPOLLIN, EPOLL_CTL_ADD);
    }
}

// Reads everything available with MSG_DONTWAIT into the reader, then handles each complete frame
// in order. EAGAIN ends reading and keeps the connection. A zero-byte read or another error marks
// it ended, but frames already buffered are still handled before it is removed.
void blockdock_host::serve(int fd)
{
    const auto it = incoming_.find(fd);
    if (it == incoming_.end())
        return;
    Incoming& connection = *it->second;
    // Out of the set while its frames are handled, so a nested dispatch keeps their order.
    watch(fd, 0, EPOLL_CTL_MOD);
    bool ended = false;
    for (;;) {
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            connection.reader.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    bool bad = false;
    Frame frame;
    for (;;) {
        const auto status = connection.reader.next(frame);
        if (status == FrameReader::Status::NeedMore)
            break;
        if (status == FrameReader::Status::Bad) {
            log("dropping a connection: malformed frame");
            bad = true;
            break;
        }
        // A false from handle, such as a failed reply write or a result frame, drops the
        // connection after the frames before it were handled.
        if (!handle(frame, fd)) {
            bad = true;
            break;
        }
    }
    // Only a surviving connection goes back into the set with EPOLLIN.
    if (ended || bad) {
        watch(fd, 0, EPOLL_CTL_DEL);
        incoming_.erase(fd);
    } else {
        watch(fd, EPOLLIN, EPOLL_CTL_MOD);
    }
}

// Posts with UM_HOST_REQUEST go to request and all other posts to the message callback. A
// copy-data frame always gets a result frame written back on its own connection, with false when
// no callback is set. A set-text frame replaces text_.
bool blockdock_host::handle(const Frame& frame, int fd)
{
    if (const auto* post = std::get_if<PostFrame>(&frame)) {
        if (post->id == UM_HOST_REQUEST)
            request(*post);
        else if (callbacks_.message)
            callbacks_.message(this, callbacks_.context, post->id, post->wParam, post->lParam);
        return true;
    }
    if (const auto* copy = std::get_if<CopyDataFrame>(&frame)) {
        bool result = false;
        if (callbacks_.copy_data) {
            const std::string text = Utf8FromUtf16(copy->text);
            result = callbacks_.copy_data(this, callbacks_.context, copy->sender, copy->code, text.c_str()) != 0;
        }
        return writeAll(fd, EncodeFrame(CopyDataResultFrame{result}));
    }
    if (const auto* text = std::get_if<SetTextFrame>(&frame)) {
        text_ = Utf8FromUtf16(text->text);
        if (callbacks_.window_text)
            callbacks_.window_text(this, callbacks_.context, text_.c_str());
        return true;
    }
    log("dropping a connection: a result frame sent to a window");
    return false;
}

// wParam carries the panel's window and lParam the request kind. The insert kinds use the insert
// callback and the sign-in and feedback kinds use sign_in when those are set; every kind otherwise
// falls back to the request callback.
void blockdock_host::request(const PostFrame& post)
{
    adoptPanelWindow(post.wParam);
    // A copy: a callback may dispatch again, and the panel may set the text anew meanwhile.
    const std::string text = text_;
    const blockdock_request request{post.lParam, post.wParam, text.c_str()};
    auto callback = callbacks_.request;
    switch (post.lParam) {
    case BLOCKDOCK_REQUEST_INSERT:
    case BLOCKDOCK_REQUEST_INSERT_YL:
    case BLOCKDOCK_REQUEST_INSERT_PMMC:
        if (callbacks_.insert)
            callback = callbacks_.insert;
        break;
    case BLOCKDOCK_REQUEST_SIGN_IN:
    case BLOCKDOCK_REQUEST_FEEDBACK:
        if (callbacks_.sign_in)
            callback = callbacks_.sign_in;
        break;
    default:
        break;
    }
    if (callback)
        callback(this, callbacks_.context, &request);
}
