/*
 * Manages window sockets in a per-user runtime folder. UserRuntimeFolder picks and secures the
 * folder. OpenWindow binds a listening socket under a random handle. ConnectToWindow reaches a
 * window by handle and deletes socket files nobody listens on. OpenWindow relies on that deletion,
 * probing a taken name so a dead owner's name frees up for a later attempt. ReadAlias maps an
 * alias link back to a handle through the same file-name rules.
 */
#include "Windows.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace blockdock::host {

namespace {

const std::string WindowPrefix = "window-";

std::string windowPath(const std::string& folder, std::uint64_t handle)
{
    return folder + '/' + WindowPrefix + std::to_string(handle);
}

// The zeroed address keeps a terminating NUL, so the path must be at least one byte shorter than
// sun_path.
bool fillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// lstat does not follow links, so a symbolic link in place of the folder fails S_ISDIR. A folder
// with group or other bits is narrowed to 0700, and it is refused only when chmod fails.
std::optional<std::string> privateFolder(const std::string& dir, std::string& error)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = "refusing the runtime folder " + dir + ": not a folder of this user";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
        error = "refusing the runtime folder " + dir + ": others can reach it";
        return std::nullopt;
    }
    return dir;
}

// getrandom is retried until all four bytes are filled. The modulo and +1 map the value onto
// 1..MaxWindowHandle; 0x7fffffff itself maps to 1.
std::uint64_t randomHandle()
{
    std::uint32_t value = 0;
    while (::getrandom(&value, sizeof value, 0) != sizeof value) {
    }
    return 1 + value % MaxWindowHandle;
}

// Leading zeros are refused so each handle has exactly one file name. Ten digits at most cannot
// overflow the 64-bit sum before the range check; "window-12" gives 12.
std::optional<std::uint64_t> handleFromFileName(const std::string& name)
{
    if (name.compare(0, WindowPrefix.size(), WindowPrefix) != 0)
        return std::nullopt;
    const std::string digits = name.substr(WindowPrefix.size());
    if (digits.empty() || digits.size() > 10 || digits[0] == '0')
        return std::nullopt;
    std::uint64_t handle = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        handle = handle * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (handle > MaxWindowHandle)
        return std::nullopt;
    return handle;
}

} // namespace

std::optional<std::string> UserRuntimeFolder(std::string& error)
{
    // When the XDG folder is refused, the fallback runs and its error replaces the first one.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) {
        if (auto dir = privateFolder(std::string(xdg) + "/blockdock", error))
            return dir;
    }
    return privateFolder("/tmp/blockdock-" + std::to_string(::getuid()), error);
}

std::optional<Listener> OpenWindow(const std::string& folder, std::string& error)
{
    // bind() refuses a name that exists, so two windows never share one; a name left by a dead
    // owner is removed by the probe and may be taken on a later round.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each attempt draws a new handle, so a taken name is not retried at once.
        const std::uint64_t handle = randomHandle();
        const std::string path = windowPath(folder, handle);
        sockaddr_un address;
        if (!fillAddress(address, path)) {
            error = "the runtime folder's path is too long for a socket: " + folder;
            return std::nullopt;
        }
        // Only the listener is non-blocking; the connecting side in ConnectToWindow blocks.
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!fd) {
            error = std::string("cannot make a socket: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ::chmod(path.c_str(), 0600);
            // A failed listen deletes the socket file it just bound, so no name is left that
            // nobody serves.
            if (::listen(fd.get(), SOMAXCONN) != 0) {
                error = std::string("cannot listen: ") + std::strerror(errno);
                ::unlink(path.c_str());
                return std::nullopt;
            }
            return Listener{std::move(fd), handle};
        }
        if (errno != EADDRINUSE) {
            error = "cannot bind " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        // The returned connection is dropped; the call only matters for deleting a dead owner's
        // socket file.
        ConnectToWindow(folder, handle);
    }
    error = "no free window handle in " + folder;
    return std::nullopt;
}

void RemoveWindowFile(const std::string& folder, std::uint64_t handle)
{
    ::unlink(windowPath(folder, handle).c_str());
}

UniqueFd ConnectToWindow(const std::string& folder, std::uint64_t handle)
{
    // Checking the same range OpenWindow draws from keeps out-of-range handles from touching the
    // file system.
    if (handle == 0 || handle > MaxWindowHandle)
        return {};
    const std::string path = windowPath(folder, handle);
    sockaddr_un address;
    if (!fillAddress(address, path))
        return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return {};
    int rc;
    // connect is retried when a signal interrupts it.
    do {
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        struct stat st {};
        // Only a refused connection to a file that really is a socket counts as a dead window, so
        // other files are never deleted.
        if (errno == ECONNREFUSED && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            ::unlink(path.c_str());
        return {};
    }
    // A listener of another user is treated as no window at all.
    if (!PeerIsSameUser(fd.get()))
        return {};
    LimitSendTime(fd.get());
    return fd;
}

std::optional<std::uint64_t> ReadAlias(const std::string& folder, const std::string& alias)
{
    char target[64];
    const ssize_t n = ::readlink((folder + "/alias-" + alias).c_str(), target, sizeof target);
    // readlink adds no NUL, and a result filling the whole buffer may be truncated, so it is
    // refused. The target must then be a bare "window-N" name.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target))
        return std::nullopt;
    return handleFromFileName(std::string(target, static_cast<std::size_t>(n)));
}

bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    // The length check guards against a short ucred filled by the kernel.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::getuid();
}

void LimitSendTime(int fd)
{
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

} // namespace blockdock::host
