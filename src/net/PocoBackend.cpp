#include "PocoBackend.h"

#include "BodyFraming.h"
#include "EnvironmentProxy.h"
#include "MultipartBody.h"
#include "Timeouts.h"
#include "Url.h"
#include "WireTexts.h"

#include <QFile>
#include <QUrl>

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/String.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace blockdock {
namespace {

using Poco::Net::HTTPClientSession;
using Poco::Net::HTTPRequest;
using Poco::Net::HTTPResponse;
using Fields = std::vector<std::pair<std::string, std::string>>;
using Sink = std::function<bool(const char* data, std::size_t size)>;

// Packages run to hundreds of megabytes: fewer, larger reads and writes.
constexpr std::streamsize kPieceBytes = 256 * 1024;
constexpr int kMaxRedirects = 20;

// The session's own reads, protected in POCO. `read` hands over what the session holds from the
// header read, then reads the socket straight into the caller's buffer (POCO's body streams read
// 4 KiB at a time); `get` takes one byte, -1 at the end of the stream.
struct SessionReads : HTTPClientSession {
    static int Read(HTTPClientSession& session, char* buffer, std::streamsize size)
    {
        return (session.*&SessionReads::read)(buffer, size);
    }
    static int Get(HTTPClientSession& session) { return (session.*&SessionReads::get)(); }
};

Poco::Timespan Span(std::chrono::milliseconds wait)
{
    return Poco::Timespan(static_cast<Poco::Timespan::TimeDiff>(wait.count()) * 1000);
}

// Made per request, so the trust store is read where SSL_CERT_FILE names it at the time. Strict
// mode checks the host name even for loopback addresses.
Poco::Net::Context::Ptr TlsContext()
{
    [[maybe_unused]] static const bool initialised = (Poco::Net::initializeSSL(), true);
    return new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, "", Poco::Net::Context::VERIFY_STRICT, 9, true);
}

std::unique_ptr<HTTPClientSession> OpenSession(const UrlParts& url)
{
    const std::string host = url.host.toStdString();
    const auto port = static_cast<Poco::UInt16>(url.port);
    std::unique_ptr<HTTPClientSession> session;
    if (url.secure())
        session = std::make_unique<Poco::Net::HTTPSClientSession>(host, port, TlsContext());
    else
        session = std::make_unique<HTTPClientSession>(host, port);
    session->setTimeout(Span(ConnectWait()), Span(StallWait()), Span(StallWait()));
    // Without keep-alive POCO overwrites our "Connection: close" with "Close"; the request asks
    // to close all the same and the session is never reused. Through a proxy keep-alive would add
    // "Proxy-Connection: Keep-Alive", so there the field goes out as "Close".
    const auto proxy = EnvironmentProxy(url);
    session->setKeepAlive(!proxy);
    if (proxy) {
        HTTPClientSession::ProxyConfig config;
        config.host = proxy->host.toStdString();
        config.port = static_cast<Poco::UInt16>(proxy->port);
        config.username = proxy->user.toStdString();
        config.password = proxy->password.toStdString();
        // Basic without a user would send an empty Proxy-Authorization.
        config.authMethod = proxy->user.isEmpty() ? HTTPClientSession::PROXY_AUTH_NONE
                                                  : HTTPClientSession::PROXY_AUTH_HTTP_BASIC;
        session->setProxyConfig(config);
    }
    return session;
}

// What bypassing proxy caches adds to the GETs and uploads of this back end, so that a caching
// proxy never hands over an old package or takes an upload for one it has seen.
const Fields kNoCacheFields{{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};

// The fields go out sorted by name, ignoring case, as this back end has always sent them.
HTTPRequest MakeRequest(const std::string& method, const UrlParts& url, Fields fields)
{
    fields.emplace_back("Accept", "*/*");
    fields.emplace_back("Connection", "close");
    fields.emplace_back("Host", url.hostAndPort().toStdString());
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto& a, const auto& b) { return Poco::icompare(a.first, b.first) < 0; });
    HTTPRequest request(method, url.pathWithQuery.toStdString(), Poco::Net::HTTPMessage::HTTP_1_1);
    for (const auto& [name, value] : fields)
        request.add(name, value);
    return request;
}

// Before each wait for the server: false once the call's time is up, else the next read may
// wait no longer than the call has left.
bool KeepWaiting(HTTPClientSession& session)
{
    if (!CallTimeLeft())
        return true;
    if (CallTimeIsUp())
        return false;
    session.socket().setReceiveTimeout(Span(StallWait()));
    return true;
}

// The session as the chunk reader takes it.
struct SessionSource {
    HTTPClientSession& session;
    int get() { return SessionReads::Get(session); }
    int read(char* buffer, std::size_t size)
    {
        return SessionReads::Read(session, buffer, static_cast<std::streamsize>(size));
    }
    bool keepWaiting() { return KeepWaiting(session); }
};

// The body in pieces of up to kPieceBytes. False when the connection ends before the announced
// length or the last chunk, or when the sink refuses a piece.
bool ReadBody(HTTPClientSession& session, const HTTPResponse& response, const Sink& sink)
{
    std::vector<char> buffer(static_cast<std::size_t>(kPieceBytes));
    // POCO 1.11's chunked stream takes a connection that ends in mid-body for the end of the
    // body, so the chunks are read here.
    if (response.getChunkedTransferEncoding()) {
        SessionSource source{session};
        return ReadChunkedBody(source, buffer, sink);
    }
    // POCO reads only the first field, and takes a negative length for none.
    std::vector<std::string_view> lengths;
    for (const auto& [name, value] : response) {
        if (Poco::icompare(name, HTTPResponse::CONTENT_LENGTH) == 0)
            lengths.emplace_back(value);
    }
    if (!ContentLengthsAgree(lengths))
        return false;
    const std::streamsize announced = response.hasContentLength() ? response.getContentLength64() : -1;
    std::streamsize received = 0;
    while (announced < 0 || received < announced) {
        const std::streamsize wanted = announced < 0 ? kPieceBytes : std::min(kPieceBytes, announced - received);
        if (!KeepWaiting(session))
            return false;
        const int size = SessionReads::Read(session, buffer.data(), wanted);
        if (size <= 0)
            break;
        received += size;
        if (!sink(buffer.data(), static_cast<std::size_t>(size)))
            return false;
    }
    return announced < 0 || received == announced;
}

QString Resolve(const UrlParts& url, const std::string& location)
{
    const QUrl base(url.scheme + QLatin1String("://") + url.hostAndPort() + url.pathWithQuery);
    return base.resolved(QUrl(QString::fromStdString(location))).toString(QUrl::FullyEncoded);
}

bool Download(UrlParts url, const Sink& sink)
{
    Fields fields{{"User-Agent", kReaderAgent}};
    fields.insert(fields.end(), ExtraHeaderFields().begin(), ExtraHeaderFields().end());
    fields.insert(fields.end(), kNoCacheFields.begin(), kNoCacheFields.end());
    for (int redirects = 0; url.valid() && redirects <= kMaxRedirects; ++redirects) {
        const auto session = OpenSession(url);
        HTTPRequest request = MakeRequest(HTTPRequest::HTTP_GET, url, fields);
        session->sendRequest(request);
        HTTPResponse response;
        session->receiveResponse(response);
        const int status = response.getStatus();
        const std::string location = response.get("Location", "");
        if (status > 300 && status < 400 && !location.empty()) {
            url = SplitUrl(Resolve(url, location));
            continue;
        }
        return ReadBody(*session, response, sink) && status == 200;
    }
    return false;
}

bool GetToFile(const QString& url, const QString& filePath, const ProgressTarget& progress)
{
    QFile file(filePath);
    // The pieces are large already; a second buffer in QFile only adds a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    SpacedProgress reporter(progress);
    bool ok = false;
    try {
        ok = Download(SplitUrl(url), [&](const char* data, std::size_t size) {
            return reporter.add(static_cast<std::int64_t>(size))
                   && file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
        });
    } catch (const std::exception&) {
        // Connection, time-out and TLS failures: the file goes below.
    }
    reporter.finish();
    file.close();
    if (!ok)
        QFile::remove(filePath);
    return ok;
}

// Sends one request whose body `writeBody` writes, and reads the whole reply into replyText.
// False when the request could not be sent or the reply broke off; otherwise the status.
bool Exchange(const UrlParts& url, Fields fields, std::int64_t length,
              const std::function<bool(std::ostream&)>& writeBody, QString& replyText, int& status)
{
    fields.emplace_back("Content-Length", std::to_string(length));
    const auto session = OpenSession(url);
    HTTPRequest request = MakeRequest(HTTPRequest::HTTP_POST, url, std::move(fields));
    std::ostream& out = session->sendRequest(request);
    if (!writeBody(out) || !out.flush())
        return false;
    HTTPResponse response;
    session->receiveResponse(response);
    QByteArray reply;
    if (!ReadBody(*session, response, [&](const char* data, std::size_t size) {
            reply.append(data, static_cast<qsizetype>(size));
            return true;
        }))
        return false;
    replyText = QString::fromUtf8(reply);
    status = response.getStatus();
    return true;
}

bool PostForm(const QString& urlText, const QString& body, QString& responseText)
{
    const UrlParts url = SplitUrl(urlText);
    if (!url.valid())
        return false;
    const QByteArray bytes = body.toUtf8();
    int status = 0;
    try {
        return Exchange(
                   url, {{"User-Agent", kPostSessionAgent}, {"Content-Type", kFormContentType}}, bytes.size(),
                   [&](std::ostream& out) { return static_cast<bool>(out.write(bytes.constData(), bytes.size())); },
                   responseText, status)
               && status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

bool UploadFile(const QString& urlText, const QString& parentDir, const QString& filePath, QString& responseText,
                MessagePump* progress)
{
    MultipartBody body;
    if (!body.open(parentDir, filePath))
        return false;
    const UrlParts url = SplitUrl(urlText);
    if (!url.valid())
        return false;
    int status = 0;
    try {
        Fields fields{{"User-Agent", kUploadAgent1}, {"Content-Type", MultipartBody::contentType().toStdString()}};
        fields.insert(fields.end(), kNoCacheFields.begin(), kNoCacheFields.end());
        // The status is not looked at: the caller judges the reply text.
        return Exchange(
            url, std::move(fields), body.contentLength(),
            [&](std::ostream& out) {
                return body.send(
                    [&](const char* data, std::size_t size) {
                        return static_cast<bool>(out.write(data, static_cast<std::streamsize>(size)));
                    },
                    progress);
            },
            responseText, status);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

const HttpBackend& PocoBackend()
{
    static const HttpBackend backend{&GetToFile, &PostForm, &UploadFile};
    return backend;
}

} // namespace blockdock
