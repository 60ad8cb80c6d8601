#include "CurlBackend.h"

#include "BodyFraming.h"
#include "PathNames.h"
#include "Timeouts.h"
#include "Url.h"
#include "WireTexts.h"

#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace blockdock {
namespace {

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// A handle with what every request sets: no signals, redirects followed, web addresses only
// (an address from a server reply must not make us speak another protocol to some port), the
// time-outs (a stall is less than one byte a second for the whole stall time-out, and a call
// with a time limit ends with it). TLS checks keep their defaults.
Easy NewEasy(const QByteArray& url, curl_slist* headers)
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Easy easy(initialised ? curl_easy_init() : nullptr);
    if (!easy)
        return easy;
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    // This libcurl follows without end by default; a redirect loop must fail like on back end 0.
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    if (curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK
        || curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK)
        return nullptr;
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectWait().count()));
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(kStallTimeout.count()));
    if (const auto left = CallTimeLeft())
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(left->count(), 1L)));
    return easy;
}

// What libcurl lets pass and the last reply's header block shows: a reply that ends inside
// its header block, before any length is known, passes as a whole reply with an empty body, and
// Content-Length fields that disagree or carry trailing text pass with one of their lengths.
// A block counts once its empty last line has come; a status line starts the next one (after a
// redirect or "100 Continue").
struct HeaderBlock {
    bool complete = false;
    std::vector<std::string> lengths;
};

std::size_t NoteHeaderLine(char* data, std::size_t size, std::size_t count, void* block)
{
    auto& headers = *static_cast<HeaderBlock*>(block);
    const std::string_view line(data, size * count);
    constexpr std::string_view kLength = "content-length:";
    if (line.starts_with("HTTP/")) {
        headers = {};
    } else if (line == "\r\n" || line == "\n") {
        headers.complete = true;
    } else if (line.size() > kLength.size()
               && std::equal(kLength.begin(), kLength.end(), line.begin(),
                             [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        headers.lengths.emplace_back(line.substr(kLength.size()));
    }
    return size * count;
}

bool PerformWith200(CURL* handle)
{
    HeaderBlock headers;
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &NoteHeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &headers);
    long status = 0;
    return curl_easy_perform(handle) == CURLE_OK && headers.complete
           && ContentLengthsAgree({headers.lengths.begin(), headers.lengths.end()})
           && curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

std::size_t AppendToBuffer(char* data, std::size_t size, std::size_t count, void* buffer)
{
    static_cast<QByteArray*>(buffer)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file)
{
    const auto bytes = static_cast<qint64>(size * count);
    return static_cast<QFile*>(file)->write(data, bytes) == bytes ? size * count : 0;
}

int ReportDownload(void* target, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    const auto& progress = *static_cast<const ProgressTarget*>(target);
    if (total >= 0) {
        PostDownloadProgress(progress, received);
        if (received == total)
            PostDownloadProgress(progress, received);
    }
    return PastBound(progress, received) ? 1 : 0;  // non-zero stops the transfer
}

int ReportUpload(void* pump, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    if (total > 0)
        PostUploadProgress(static_cast<MessagePump*>(pump), sent * 100 / total);
    return 0;
}

// The body goes to the file as it arrives, so a package never has to fit in memory. A failed
// download leaves the file empty.
// Packages run to hundreds of megabytes: fewer, larger reads and writes.
constexpr long kDownloadBufferBytes = 256 * 1024;

bool GetToFile(const QString& url, const QString& filePath, const ProgressTarget& progress)
{
    QFile file(filePath);
    // libcurl hands over whole buffers of its own; a second buffer in QFile only adds a copy.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const HeaderList headers(curl_slist_append(nullptr, kCurlGetHeaderLine));
    const Easy easy = NewEasy(EscapeUrl(url).toUtf8(), headers.get());
    bool ok = false;
    if (easy && headers) {
        CURL* handle = easy.get();
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &file);
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ReportDownload);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &progress);
        ok = PerformWith200(handle) && file.flush();
    }
    if (!ok)
        file.resize(0);
    return ok;
}

bool PostForm(const QString& urlText, const QString& body, QString& responseText)
{
    // The URL is rebuilt from its parts; the port stays, so a server root on another port works.
    const UrlParts url = SplitUrl(urlText);
    if (!url.valid())
        return false;
    const QByteArray rebuilt = (url.scheme + QLatin1String("://") + url.hostAndPort() + url.pathWithQuery).toUtf8();
    const QByteArray fields = body.toUtf8();
    const HeaderList headers(curl_slist_append(nullptr, kFormContentTypeLine));
    const Easy easy = NewEasy(rebuilt, headers.get());
    if (!easy || !headers)
        return false;
    CURL* handle = easy.get();
    QByteArray reply;
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, fields.constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(fields.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendToBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    if (!PerformWith200(handle))
        return false;
    responseText = QString::fromUtf8(reply);
    return true;
}

bool UploadFile(const QString& url, const QString& parentDir, const QString& filePath, QString& responseText,
                MessagePump* progress)
{
    // libcurl would send the headers of a file it cannot read and only then give up.
    if (QFile readable(filePath); !readable.open(QIODevice::ReadOnly))
        return false;
    const HeaderList headers(curl_slist_append(nullptr, kCurlMultipartHeaderLine));
    const Easy easy = NewEasy(url.toUtf8(), headers.get());
    if (!easy || !headers)
        return false;
    CURL* handle = easy.get();
    const Mime form(curl_mime_init(handle));
    if (!form)
        return false;
    curl_mimepart* field = curl_mime_addpart(form.get());
    curl_mime_name(field, "parent_dir");
    curl_mime_data(field, parentDir.toUtf8().constData(), CURL_ZERO_TERMINATED);
    curl_mimepart* file = curl_mime_addpart(form.get());
    curl_mime_name(file, "file");
    curl_mime_filedata(file, QFile::encodeName(filePath).constData());
    // Set after the data, which would otherwise name the part after the local file.
    curl_mime_filename(file, FileNameFromPath(filePath).toUtf8().constData());

    QByteArray reply;
    curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendToBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &ReportUpload);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, progress);
    if (!PerformWith200(handle))
        return false;
    responseText = QString::fromUtf8(reply);
    return true;
}

} // namespace

const HttpBackend& CurlBackend()
{
    static const HttpBackend backend{&GetToFile, &PostForm, &UploadFile};
    return backend;
}

} // namespace blockdock
