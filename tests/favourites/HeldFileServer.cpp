#include "HeldFileServer.h"

#include "LoopbackPort.h"

#include <QFile>
#include <QUrl>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace blockdock::test {
namespace {

// The request's head up to its blank line; empty when the client went first.
std::string ReadHead(int fd)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        head.append(buffer, static_cast<size_t>(n));
    }
    return head;
}

// The file name of "GET /fav/<name> HTTP/1.1"; empty for anything else.
QString RequestedName(const std::string& head)
{
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string prefix = "GET /fav/";
    const size_t end = line.find(' ', prefix.size());
    if (line.rfind(prefix, 0) != 0 || end == std::string::npos)
        return {};
    const QString name = QUrl::fromPercentEncoding(QByteArray::fromStdString(line.substr(prefix.size(), end - prefix.size())));
    return name.contains(u'/') || name.startsWith(u'.') ? QString() : name;
}

} // namespace

HeldFileServer::HeldFileServer()
{
    listenFd_ = ListenLoopback(port_);
    acceptor_ = std::thread([this] { accept(); });
}

HeldFileServer::~HeldFileServer()
{
    release();
    // Shutting the socket down wakes the blocked accept.
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    for (std::thread& connection : connections_)
        connection.join();
}

QString HeldFileServer::root() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void HeldFileServer::serveFrom(const QString& folder)
{
    const std::lock_guard lock(mutex_);
    folder_ = folder;
}

bool HeldFileServer::waitUntilWaiting(int count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return waiting_ >= count; });
}

void HeldFileServer::release()
{
    {
        const std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

int HeldFileServer::mostWaiting() const
{
    const std::lock_guard lock(mutex_);
    return mostWaiting_;
}

void HeldFileServer::accept()
{
    for (;;) {
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0)
            return;
        // Only this thread adds connections; the destructor joins them after joining it.
        connections_.emplace_back([this, fd] {
            answer(fd);
            ::close(fd);
        });
    }
}

void HeldFileServer::answer(int fd)
{
    const std::string head = ReadHead(fd);
    if (head.empty())
        return;
    QString folder;
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        mostWaiting_ = std::max(mostWaiting_, waiting_);
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
        // Counted out before the reply goes: the client can only ask again once it has it.
        --waiting_;
        folder = folder_;
    }
    const QString name = RequestedName(head);
    QFile file(folder + u'/' + name);
    if (!name.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray body = file.readAll();
        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        SendAll(fd, reply.toStdString());
    } else {
        SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
    ::shutdown(fd, SHUT_WR);
    // Let the client read the reply before the socket goes.
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

} // namespace blockdock::test
