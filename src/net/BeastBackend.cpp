#include "BeastBackend.h"

#include "MultipartBody.h"
#include "Timeouts.h"
#include "Url.h"
#include "WireTexts.h"

#include <QFile>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <limits>
#include <optional>
#include <vector>

namespace blockdock {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using beast::error_code;

constexpr int kMaxRedirects = 10;
constexpr std::size_t kReadPiece = 262144;
// Boost 1.74 compares the length against an unset limit as if it were below every length, so
// "no limit" is the largest one instead.
constexpr std::uint64_t kNoBodyLimit = std::numeric_limits<std::uint64_t>::max();

std::string Ascii(const QString& text)
{
    return text.toStdString();
}

// The TCP stream with a fresh stall deadline for every single socket read and write, so a
// transfer is cut only when no byte has moved for the whole stall time-out, however long a
// message takes.
class StallGuardedStream {
public:
    using next_layer_type = beast::tcp_stream;
    using lowest_layer_type = beast::tcp_stream::socket_type;
    using executor_type = beast::tcp_stream::executor_type;

    explicit StallGuardedStream(asio::io_context& ioc) : next_(ioc) {}

    executor_type get_executor() noexcept { return next_.get_executor(); }
    next_layer_type& next_layer() noexcept { return next_; }
    lowest_layer_type& lowest_layer() noexcept { return next_.socket(); }

    template <class Buffers, class Handler>
    auto async_read_some(const Buffers& buffers, Handler&& handler)
    {
        next_.expires_after(StallWait());
        return next_.async_read_some(buffers, std::forward<Handler>(handler));
    }

    template <class Buffers, class Handler>
    auto async_write_some(const Buffers& buffers, Handler&& handler)
    {
        next_.expires_after(StallWait());
        return next_.async_write_some(buffers, std::forward<Handler>(handler));
    }

private:
    beast::tcp_stream next_;
};

// One connection, plain or TLS. Every step runs on the connection's own io_context, where the
// deadlines work; the blocking calls of Asio would ignore them.
class Connection {
    template <class Operation>
    error_code withStream(Operation operation)
    {
        return tls_ ? operation(*tls_) : operation(*plain_);
    }

    // Starts one asynchronous step and runs the context until it has finished.
    template <class Start>
    error_code run(Start start)
    {
        error_code result;
        start([&result](error_code ec, auto&&...) { result = ec; });
        ioc_.restart();
        ioc_.run();
        return result;
    }

public:
    // Beast reads no more than the buffer's free capacity at a time (at least 512 bytes); give
    // it room for whole pieces, or a download runs at a fraction of the link's speed.
    Connection() { buffer_.reserve(kReadPiece); }

    bool open(const UrlParts& url)
    {
        error_code ec;
        asio::ip::tcp::resolver resolver(ioc_);
        const auto endpoints = resolver.resolve(Ascii(url.host), std::to_string(url.port), ec);
        if (ec)
            return false;
        if (url.secure()) {
            tlsContext_.emplace(ssl::context::tls_client);
            tlsContext_->set_default_verify_paths(ec);
            if (ec)
                return false;
            tlsContext_->set_verify_mode(ssl::verify_peer);
            tls_.emplace(ioc_, *tlsContext_);
            const std::string host = Ascii(url.host);
            if (!SSL_set_tlsext_host_name(tls_->native_handle(), host.c_str()))
                return false;
            tls_->set_verify_callback(ssl::host_name_verification(host));
        } else {
            plain_.emplace(ioc_);
        }
        beast::tcp_stream& tcp = tls_ ? tls_->next_layer().next_layer() : plain_->next_layer();
        tcp.expires_after(ConnectWait());
        if (run([&](auto done) { tcp.async_connect(endpoints, done); }))
            return false;
        return !tls_ || !run([&](auto done) { tls_->async_handshake(ssl::stream_base::client, done); });
    }

    template <class Message>
    bool write(Message& message)
    {
        return !withStream([&](auto& stream) {
            return run([&](auto done) { http::async_write(stream, message, done); });
        });
    }

    template <class Serializer>
    bool writeHeader(Serializer& serializer)
    {
        return !withStream([&](auto& stream) {
            return run([&](auto done) { http::async_write_header(stream, serializer, done); });
        });
    }

    bool writeBytes(const char* data, std::size_t size)
    {
        return !withStream([&](auto& stream) {
            return run([&](auto done) { asio::async_write(stream, asio::buffer(data, size), done); });
        });
    }

    template <class Parser>
    bool readHeader(Parser& parser)
    {
        return !withStream([&](auto& stream) {
            return run([&](auto done) { http::async_read_header(stream, buffer_, parser, done); });
        });
    }

    // Reads until the parser's body buffer is full or the message ends.
    template <class Parser>
    bool readSome(Parser& parser)
    {
        const error_code ec = withStream([&](auto& stream) {
            return run([&](auto done) { http::async_read(stream, buffer_, parser, done); });
        });
        return !ec || ec == http::error::need_buffer;
    }

    template <class Message>
    bool read(Message& message)
    {
        http::response_parser<typename Message::body_type> parser;
        parser.body_limit(kNoBodyLimit);
        const error_code ec = withStream([&](auto& stream) {
            return run([&](auto done) { http::async_read(stream, buffer_, parser, done); });
        });
        if (ec)
            return false;
        message = parser.release();
        return true;
    }

private:
    asio::io_context ioc_;
    std::optional<ssl::context> tlsContext_;
    std::optional<StallGuardedStream> plain_;
    std::optional<beast::ssl_stream<StallGuardedStream>> tls_;
    beast::flat_buffer buffer_;
};

bool IsRedirect(unsigned status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location header against the URL that answered with it.
QString ResolveLocation(const UrlParts& base, const QString& location)
{
    if (location.contains(QLatin1String("://")))
        return location;
    const QString origin = base.scheme + QLatin1String("://") + base.hostAndPort();
    if (location.startsWith(QLatin1String("//")))
        return base.scheme + u':' + location;
    if (location.startsWith(u'/'))
        return origin + location;
    QString path = base.pathWithQuery.left(base.pathWithQuery.indexOf(u'?'));
    return origin + path.left(path.lastIndexOf(u'/') + 1) + location;
}

template <class Body>
void SetCommonFields(http::request<Body>& request, const UrlParts& url, const char* agent)
{
    request.set(http::field::host, Ascii(url.hostAndPort()));
    request.set(http::field::user_agent, agent);
}

bool ReceiveToFile(const QString& escapedUrl, QFile& file, const ProgressTarget& progress)
{
    QString current = escapedUrl;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const UrlParts url = SplitUrl(current);
        Connection connection;
        if (!url.valid() || !connection.open(url))
            return false;
        http::request<http::empty_body> request{http::verb::get, Ascii(url.pathWithQuery), 10};
        SetCommonFields(request, url, kReaderAgent);
        for (const auto& [name, value] : ExtraHeaderFields())
            request.set(name, value);
        if (!connection.write(request))
            return false;

        http::response_parser<http::buffer_body> parser;
        parser.body_limit(kNoBodyLimit);
        if (!connection.readHeader(parser))
            return false;
        const unsigned status = parser.get().result_int();
        const auto location = parser.get().find(http::field::location);
        if (IsRedirect(status) && location != parser.get().end()) {
            current = ResolveLocation(url, QString::fromStdString(std::string(location->value())));
            continue;
        }
        // Any other status still has its body read, with progress, before the call fails.
        SpacedProgress reporter(progress);
        std::vector<char> piece(kReadPiece);
        while (!parser.is_done()) {
            parser.get().body().data = piece.data();
            parser.get().body().size = piece.size();
            if (!connection.readSome(parser))
                return false;  // a body cut short is a failed download
            const std::size_t got = piece.size() - parser.get().body().size;
            if (got > 0) {
                if (file.write(piece.data(), static_cast<qint64>(got)) != static_cast<qint64>(got))
                    return false;
                if (!reporter.add(static_cast<std::int64_t>(got)))
                    return false;
            }
        }
        reporter.finish();
        return file.flush() && status == 200;
    }
    return false;
}

bool GetToFile(const QString& url, const QString& filePath, const ProgressTarget& progress)
{
    const QString escaped = EscapeUrl(url);
    QFile file(filePath);
    // The pieces are large already; a second buffer in QFile only adds a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const bool ok = ReceiveToFile(escaped, file, progress);
    file.close();
    if (!ok)
        QFile::remove(filePath);
    return ok;
}

bool PostForm(const QString& urlText, const QString& body, QString& responseText)
{
    const UrlParts url = SplitUrl(urlText);
    // This back end has no TLS for posts; an https URL must not go out in plain text.
    if (!url.valid() || url.secure())
        return false;
    Connection connection;
    if (!connection.open(url))
        return false;
    http::request<http::string_body> request{http::verb::post, Ascii(url.pathWithQuery), 10};
    SetCommonFields(request, url, kReaderAgent);
    request.body() = body.toUtf8().toStdString();
    request.content_length(request.body().size());
    if (!connection.write(request))
        return false;
    http::response<http::string_body> response;
    if (!connection.read(response))
        return false;
    responseText = QString::fromUtf8(response.body().data(), static_cast<qsizetype>(response.body().size()));
    return response.result_int() == 200;
}

bool UploadFile(const QString& urlText, const QString& parentDir, const QString& filePath, QString& responseText,
                MessagePump* progress)
{
    MultipartBody body;
    if (!body.open(parentDir, filePath))
        return false;
    const UrlParts url = SplitUrl(urlText);
    if (!url.valid() || url.secure())
        return false;
    Connection connection;
    if (!connection.open(url))
        return false;
    http::request<http::empty_body> request{http::verb::post, Ascii(url.pathWithQuery), 10};
    SetCommonFields(request, url, kUploadAgent0);
    request.set(http::field::content_type, MultipartBody::contentType().toStdString());
    request.content_length(static_cast<std::uint64_t>(body.contentLength()));
    http::request_serializer<http::empty_body> serializer{request};
    if (!connection.writeHeader(serializer))
        return false;
    const auto write = [&](const char* data, std::size_t size) { return connection.writeBytes(data, size); };
    if (!body.send(write, progress))
        return false;
    http::response<http::string_body> response;
    if (!connection.read(response))
        return false;
    // The status is not looked at: the caller judges the reply text.
    responseText = QString::fromUtf8(response.body().data(), static_cast<qsizetype>(response.body().size()));
    return true;
}

} // namespace

const HttpBackend& BeastBackend()
{
    static const HttpBackend backend{&GetToFile, &PostForm, &UploadFile};
    return backend;
}

} // namespace blockdock
