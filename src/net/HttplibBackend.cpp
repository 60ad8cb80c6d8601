/*
 * Back end on cpp-httplib, exposed as a table of its three functions. Each call splits the URL,
 * builds a fresh client for scheme, host and port with the shared timeouts, certificate checks and
 * any environment proxy, then sends one request and drops the client.
 */
#include "HttplibBackend.h"

#include "EnvironmentProxy.h"
#include "MultipartBody.h"
#include "Timeouts.h"
#include "Url.h"
#include "WireTexts.h"

#include <QFile>

#include <httplib.h>

#include <memory>

namespace blockdock {
namespace {

std::unique_ptr<httplib::Client> MakeClient(const UrlParts& url)
{
    auto client = std::make_unique<httplib::Client>(
        (url.scheme + QLatin1String("://") + url.host + u':' + QString::number(url.port)).toStdString());
    // When the library rejects the base address, the caller gets null and fails without sending
    // anything.
    if (!client->is_valid())
        return nullptr;
    client->set_connection_timeout(kConnectTimeout);
    client->set_read_timeout(kStallTimeout);
    client->set_write_timeout(kStallTimeout);
    client->enable_server_certificate_verification(true);
    // The path was escaped by SplitUrl already; no compression was ever asked for.
    client->set_url_encode(false);
    client->set_decompress(false);
    if (const auto proxy = EnvironmentProxy(url))
        client->set_proxy(proxy->host.toStdString(), proxy->port);
    return client;
}

QString Utf8(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool GetToFile(const QString& urlText, const QString& filePath, const ProgressTarget& progress)
{
    const UrlParts url = SplitUrl(urlText);
    QFile file(filePath);
    // The target is opened before the URL is checked; on any failure below it is removed again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool ok = false;
    if (const auto client = url.valid() ? MakeClient(url) : nullptr) {
        // Only downloads follow redirects; the form and upload calls do not.
        client->set_follow_location(true);
        httplib::Headers headers{{"User-Agent", kReaderAgent}};
        for (const auto& [name, value] : ExtraHeaderFields())
            headers.emplace(name, value);
        SpacedProgress reporter(progress);
        bool written = true;
        const httplib::Result result =
            client->Get(url.pathWithQuery.toStdString(), headers, [&](const char* data, std::size_t size) {
                written = file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
                reporter.add(static_cast<std::int64_t>(size));
                // Returning false after a short write makes the library stop the transfer.
                return written;
            });
        reporter.finish();
        // Success needs a reply, every piece written, status 200 and a flushed file; a transfer
        // that breaks off leaves result false.
        ok = result && written && result->status == 200 && file.flush();
    }
    // The file is closed before removal so it is no longer held open when it is deleted.
    file.close();
    if (!ok)
        QFile::remove(filePath);
    return ok;
}

bool PostForm(const QString& urlText, const QString& body, QString& responseText)
{
    const UrlParts url = SplitUrl(urlText);
    const auto client = url.valid() ? MakeClient(url) : nullptr;
    if (!client)
        return false;
    const httplib::Headers headers{{"User-Agent", kPostSessionAgent}};
    const httplib::Result result =
        client->Post(url.pathWithQuery.toStdString(), headers, body.toUtf8().toStdString(), kFormContentType);
    if (!result)
        return false;
    // The body is handed back for any status once a reply arrives; only a failed transfer leaves
    // responseText untouched.
    responseText = Utf8(result->body);
    return result->status == 200;
}

bool UploadFile(const QString& urlText, const QString& parentDir, const QString& filePath, QString& responseText,
                MessagePump* progress)
{
    MultipartBody body;
    // The file is opened before any connection, so a missing file fails without network traffic.
    if (!body.open(parentDir, filePath))
        return false;
    const UrlParts url = SplitUrl(urlText);
    const auto client = url.valid() ? MakeClient(url) : nullptr;
    if (!client)
        return false;
    const httplib::Headers headers{{"User-Agent", kUploadAgent1}};
    // The whole body goes out in one provider call; the sink moves the offset on by itself.
    const httplib::ContentProvider provider = [&](std::size_t, std::size_t, httplib::DataSink& sink) {
        return body.send(sink.write, progress);
    };
    // The length is declared up front from contentLength, so send must write exactly that many
    // bytes.
    const httplib::Result result = client->Post(url.pathWithQuery.toStdString(), headers,
                                                static_cast<std::size_t>(body.contentLength()), provider,
                                                MultipartBody::contentType().toStdString());
    if (!result)
        return false;
    // The status is not looked at: the caller judges the reply text.
    responseText = Utf8(result->body);
    return true;
}

} // namespace

const HttpBackend& HttplibBackend()
{
    // The table is built once on first use, and C++ makes that initialisation thread-safe.
    static const HttpBackend backend{&GetToFile, &PostForm, &UploadFile};
    return backend;
}

} // namespace blockdock
