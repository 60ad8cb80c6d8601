/*
 * Maps window handles to socket file names and back, builds Unix socket addresses, and connects to
 * windows in a runtime folder. ConnectToWindow combines these steps in order: it checks the
 * handle, builds and fits the path, connects, removes a socket file that no process is listening
 * on, rejects peers of another user, and then limits send time. ReadAlias reads an alias link and
 * parses its target with HandleFromFileName.
 */
#include "WindowSocket.h"

#include "HostLinkTrace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace blockdock::hostlink {

namespace {

const QByteArray WindowPrefix = QByteArrayLiteral("window-");

} // namespace

QByteArray WindowFileName(WindowHandle handle)
{
    return WindowPrefix + QByteArray::number(handle);
}

std::optional<WindowHandle> HandleFromFileName(const QByteArray& name)
{
    if (!name.startsWith(WindowPrefix))
        return std::nullopt;
    const QByteArray digits = name.mid(WindowPrefix.size());
    // Ten digits are enough for MaxWindowHandle (2147483647) and keep toULongLong from
    // overflowing. Rejecting a leading zero gives each handle exactly one name, so "window-07" and
    // "window-0" both fail.
    if (digits.isEmpty() || digits.size() > 10 || digits.startsWith('0'))
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const WindowHandle handle = digits.toULongLong();
    if (handle > MaxWindowHandle)
        return std::nullopt;
    return handle;
}

QByteArray WindowSocketPath(const QString& folder, WindowHandle handle)
{
    return QFile::encodeName(folder) + '/' + WindowFileName(handle);
}

bool IsValidAlias(const QString& alias)
{
    if (alias.isEmpty() || alias.size() > 32)
        return false;
    for (const QChar c : alias) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'))
            return false;
    }
    return true;
}

QByteArray AliasPath(const QString& folder, const QString& alias)
{
    // toLatin1 leaves the alias unchanged only for the ASCII characters IsValidAlias allows, and
    // ReadAlias checks that first.
    return QFile::encodeName(folder) + "/alias-" + alias.toLatin1();
}

bool FillAddress(sockaddr_un& address, const QByteArray& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The memset leaves a terminating zero after the path, so the path must be strictly shorter
    // than sun_path. With Linux's 108-byte sun_path, the longest accepted path is 107 bytes.
    if (static_cast<std::size_t>(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    return true;
}

void LimitSendTime(int fd)
{
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool PeerIsSameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    // Any getsockopt failure or short answer counts as a different user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    if (peer.uid != ::getuid()) {
        qCWarning(lcHostLink) << "dropping a connection with a process of user" << peer.uid;
        return false;
    }
    return true;
}

UniqueFd ConnectToWindow(const QString& folder, WindowHandle handle)
{
    if (handle == 0 || handle > MaxWindowHandle)
        return {};
    const QByteArray path = WindowSocketPath(folder, handle);
    sockaddr_un address;
    if (!FillAddress(address, path))
        return {};
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return {};
    int rc;
    do {
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        struct stat st {};
        // A refused connect on an existing socket file means no process is listening on it. lstat
        // does not follow a symbolic link, so only a socket file itself is unlinked, never a link
        // or the file a link points to.
        if (errno == ECONNREFUSED && ::lstat(path.constData(), &st) == 0 && S_ISSOCK(st.st_mode)) {
            qCDebug(lcHostLink) << "removing the stale window" << handle;
            ::unlink(path.constData());
        }
        return {};
    }
    if (!PeerIsSameUser(fd.get()))
        return {};
    LimitSendTime(fd.get());
    return fd;
}

std::optional<WindowHandle> ReadAlias(const QString& folder, const QString& alias)
{
    if (!IsValidAlias(alias))
        return std::nullopt;
    char target[64];
    const ssize_t n = ::readlink(AliasPath(folder, alias).constData(), target, sizeof target);
    // readlink adds no terminating zero and silently cuts a long target, so a result that fills
    // all 64 bytes may have been cut and is rejected. The target must be exactly "window-N" with
    // no directory for HandleFromFileName to accept it.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof target))
        return std::nullopt;
    return HandleFromFileName(QByteArray(target, n));
}

} // namespace blockdock::hostlink
