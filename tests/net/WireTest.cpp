// The exact bytes each back end puts on the wire, and its reading of the replies, against a raw
// listener that records every request.

#include "HttpBackend.h"
#include "NetTestSupport.h"
#include "RawListener.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

// The fixed boundary that back ends 0 and 1 send. Back end 2 picks its own, so its checks search
// for pieces of the body.
const std::string kBoundary = "---------------------------7b4a6d158c9Qy2Udf6e";

// Has no space between the file part's name and filename, and ends with the closing boundary
// followed by "--\r\n".
std::string ExpectedMultipart(const std::string& parentDir, const std::string& fileName, const std::string& content)
{
    return "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"parent_dir\"\r\n\r\n" + parentDir
           + "\r\n" + "--" + kBoundary + "\r\n" + "Content-Disposition: form-data; name=\"file\";filename=\""
           + fileName + "\"\r\n" + "Content-Type: application/octet-stream\r\n\r\n" + content + "\r\n--" + kBoundary
           + "--\r\n";
}

bool HasLine(const std::string& request, const std::string& line)
{
    // Requiring a CRLF on both sides matches only a whole header line with its exact spacing.
    // HeaderValue drops spaces after the colon, so it cannot tell "User-Agent:X" from "User-Agent:
    // X".
    return request.find("\r\n" + line + "\r\n") != std::string::npos;
}

class WireTest : public ::testing::TestWithParam<int> {
protected:
    // The test parameter 0, 1 or 2 selects the back end.
    const HttpBackend& backend() const { return HttpBackendAt(GetParam()); }
    std::string firstRequest() const
    {
        const auto requests = listener_->requests();
        // Empty when no connection arrived, so tests that expect none can still print it.
        return requests.empty() ? std::string() : requests.front();
    }
    // The single step repeats for every connection the back end makes.
    void listen(RawListener::Step step) { listener_ = std::make_unique<RawListener>(std::vector{std::move(step)}); }

    QString writeUploadFile(const QString& name, const QByteArray& content)
    {
        const QString path = dir_.filePath(name);
        WriteAll(path, content);
        return path;
    }

    std::unique_ptr<RawListener> listener_;
    QTemporaryDir dir_;
    ProgressLog progress_;
};

TEST_P(WireTest, GetRequestLineAndHeaders)
{
    listen(RawListener::Reply(200, "body"));
    const QString target = dir_.filePath(QStringLiteral("got.bin"));
    // The path holds a space, a non-ASCII character and a query, to show how each back end escapes
    // them.
    ASSERT_TRUE(backend().getToFile(listener_->url(QStringLiteral("/a b/中.zip?x=1")), target, {}));
    EXPECT_EQ(ReadAll(target), "body");

    const std::string request = firstRequest();
    struct Expected {
        const char* requestLine;
        bool readerHeaders;  // agent "Raw HTML Reader" and the three additional fields
    };
    // Indexed by back end. Back ends 0 and 2 escape the whole path with query in lowercase,
    // sending "?x=1" as "%3fx%3d1". Back end 1 keeps the query and uses uppercase hex. Only back
    // end 0 speaks HTTP/1.0.
    const Expected expected[] = {
        {"GET /a%20b/%e4%b8%ad.zip%3fx%3d1 HTTP/1.0", true},
        {"GET /a%20b/%E4%B8%AD.zip?x=1 HTTP/1.1", true},
        {"GET /a%20b/%e4%b8%ad.zip%3fx%3d1 HTTP/1.1", false},
    };
    const Expected& want = expected[GetParam()];
    EXPECT_EQ(RequestLine(request), want.requestLine);
    // Host carries the port as well as the address.
    EXPECT_EQ(HeaderValue(request, "Host"), "127.0.0.1:" + std::to_string(listener_->port()));
    // Only back end 1 bypasses proxy caches, with both fields a proxy may look at.
    const std::string noCache = GetParam() == 1 ? "no-cache" : "";
    EXPECT_EQ(HeaderValue(request, "Pragma"), noCache);
    EXPECT_EQ(HeaderValue(request, "Cache-Control"), noCache);
    if (want.readerHeaders) {
        EXPECT_EQ(HeaderValue(request, "User-Agent"), "Raw HTML Reader");
        // The single quotes are part of the values sent.
        EXPECT_EQ(HeaderValue(request, "app"), "'Blockdock'");
        EXPECT_EQ(HeaderValue(request, "version"), "'1.0'");
        EXPECT_EQ(HeaderValue(request, "device"), "'windows'");
    } else {
        // The exact line, with no space after the colon.
        EXPECT_TRUE(HasLine(request, "User-Agent:BLOCKDOCK;charset=utf-8")) << request;
        EXPECT_EQ(HeaderValue(request, "app"), "");
    }
}

TEST_P(WireTest, PostRequestLineHeadersAndBody)
{
    listen(RawListener::Reply(200, "回复"));
    QString reply;
    ASSERT_TRUE(backend().postForm(listener_->url(QStringLiteral("/oss/selpageinfo?a=1")),
                                   QStringLiteral("name=中&x=1"), reply));
    EXPECT_EQ(reply, QStringLiteral("回复"));

    const std::string request = firstRequest();
    // For posts, every back end sends an ASCII path with query unchanged.
    const char* const requestLines[] = {"POST /oss/selpageinfo?a=1 HTTP/1.0", "POST /oss/selpageinfo?a=1 HTTP/1.1",
                                        "POST /oss/selpageinfo?a=1 HTTP/1.1"};
    const char* const agents[] = {"Raw HTML Reader", "BLOCKDOCKPOST SESSION", ""};
    EXPECT_EQ(RequestLine(request), requestLines[GetParam()]);
    EXPECT_EQ(HeaderValue(request, "User-Agent"), agents[GetParam()]);
    // Back end 0 sends no Content-Type for a form post.
    if (GetParam() == 0)
        EXPECT_EQ(HeaderValue(request, "Content-Type"), "");
    else
        EXPECT_TRUE(HasLine(request, "Content-Type: application/x-www-form-urlencoded")) << request;
    // The form text goes out as its UTF-8 bytes, not percent-escaped.
    EXPECT_EQ(BodyOf(request), "name=\xE4\xB8\xAD&x=1");
}

TEST_P(WireTest, EmptyPostBodySendsLengthZero)
{
    listen(RawListener::Reply(200, "ok"));
    QString reply;
    ASSERT_TRUE(backend().postForm(listener_->url(QStringLiteral("/oss/selpageinfo")), {}, reply));
    // An explicit zero, not a missing field.
    EXPECT_EQ(HeaderValue(firstRequest(), "Content-Length"), "0");
    EXPECT_EQ(reply, QStringLiteral("ok"));
}

TEST_P(WireTest, PostAnswered500FailsAndOnlyBackEnds0And1HandTheBodyOver)
{
    listen(RawListener::Reply(500, "server trouble"));
    QString reply = QStringLiteral("untouched");
    EXPECT_FALSE(backend().postForm(listener_->url(QStringLiteral("/gallery/favorite")), {}, reply));
    // Back end 2 leaves reply alone. Back ends 0 and 1 write the body into it but still report
    // failure.
    EXPECT_EQ(reply, GetParam() == 2 ? QStringLiteral("untouched") : QStringLiteral("server trouble"));
}

TEST_P(WireTest, UploadRequestAndBody)
{
    listen(RawListener::Reply(200, "1"));
    // The explicit length 12 keeps the NUL and what follows it; the NUL and CRLF check that binary
    // bytes pass unchanged.
    const QString path = writeUploadFile(QStringLiteral("块.dwg"), QByteArray("DWG\0\r\nbytes", 12));
    QString reply;
    ASSERT_TRUE(backend().uploadFile(listener_->url(QStringLiteral("/gallery/dwg_collectu?usertoken=t&force=0")),
                                     QString(), path, reply, nullptr));
    EXPECT_EQ(reply, QStringLiteral("1"));

    const std::string request = firstRequest();
    const std::string content("DWG\0\r\nbytes", 12);
    if (GetParam() == 2) {
        EXPECT_EQ(RequestLine(request), "POST /gallery/dwg_collectu?usertoken=t&force=0 HTTP/1.1");
        const std::string type = HeaderValue(request, "Content-Type");
        // rfind at position 0 tests for a prefix, since the boundary after it is back end 2's own.
        ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
        const std::string body = BodyOf(request);
        // The parent_dir part with an empty value: a blank line followed straight by CRLF.
        EXPECT_NE(body.find("Content-Disposition: form-data; name=\"parent_dir\"\r\n\r\n\r\n"), std::string::npos);
        // Back end 2 puts a space before filename, unlike the fixed layout that ExpectedMultipart
        // builds.
        EXPECT_NE(body.find("Content-Disposition: form-data; name=\"file\"; filename=\"\xE5\x9D\x97.dwg\"\r\n"),
                  std::string::npos)
            << body;
        EXPECT_NE(body.find("\r\n\r\n" + content + "\r\n--"), std::string::npos);
        return;
    }
    const char* const requestLines[] = {"POST /gallery/dwg_collectu?usertoken=t&force=0 HTTP/1.0",
                                        "POST /gallery/dwg_collectu?usertoken=t&force=0 HTTP/1.1"};
    const char* const agents[] = {"BLOCKDOCKUPLOAD", "BLOCKDOCKPOST"};
    // Back ends 0 and 1 must send this body byte for byte, with an empty parent_dir.
    const std::string expectedBody = ExpectedMultipart("", "\xE5\x9D\x97.dwg", content);
    EXPECT_EQ(RequestLine(request), requestLines[GetParam()]);
    EXPECT_EQ(HeaderValue(request, "User-Agent"), agents[GetParam()]);
    EXPECT_EQ(HeaderValue(request, "Content-Type"), "multipart/form-data; boundary=" + kBoundary);
    // Content-Length must equal the multipart size, which also lets the listener read the whole
    // body before it replies.
    EXPECT_EQ(HeaderValue(request, "Content-Length"), std::to_string(expectedBody.size()));
    EXPECT_EQ(HeaderValue(request, "Pragma"), GetParam() == 1 ? "no-cache" : "");
    EXPECT_EQ(HeaderValue(request, "Cache-Control"), GetParam() == 1 ? "no-cache" : "");
    EXPECT_EQ(BodyOf(request), expectedBody);
}

TEST_P(WireTest, UploadOfEmptyFileWithParentDir)
{
    listen(RawListener::Reply(200, "success"));
    // An empty file still produces a file part, with empty content.
    const QString path = writeUploadFile(QStringLiteral("1001.zip"), {});
    QString reply;
    ASSERT_TRUE(backend().uploadFile(listener_->url(QStringLiteral("/gallery/lfupload")), QStringLiteral("目录"), path,
                                     reply, progress_.pump()));
    const std::string body = BodyOf(firstRequest());
    if (GetParam() == 2) {
        // For back end 2 only the parent_dir part is checked.
        EXPECT_NE(body.find("name=\"parent_dir\"\r\n\r\n\xE7\x9B\xAE\xE5\xBD\x95\r\n"), std::string::npos) << body;
        return;
    }
    EXPECT_EQ(body, ExpectedMultipart("\xE7\x9B\xAE\xE5\xBD\x95", "1001.zip", ""));
    // Back ends 0 and 1 log no percentages for an empty file.
    EXPECT_TRUE(progress_.values(2).empty());
}

TEST_P(WireTest, UploadProgressPercentages)
{
    listen(RawListener::Reply(200, "1"));
    const QString path = writeUploadFile(QStringLiteral("big.dwg"), QByteArray(100000, 'x'));
    QString reply;
    ASSERT_TRUE(backend().uploadFile(listener_->url(QStringLiteral("/gallery/dwg_collectu")), {}, path, reply,
                                     progress_.pump()));
    const std::vector<std::int64_t> reports = progress_.values(2);
    if (GetParam() == 2) {
        // The library's own pieces, without the 15 taken off.
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
        EXPECT_EQ(reports.back(), 100);
    } else {
        // For 100000 bytes, back ends 0 and 1 report exactly twice, 50 and then 85.
        EXPECT_EQ(reports, (std::vector<std::int64_t>{50, 85}));
    }
}

TEST_P(WireTest, UploadAnswered500)
{
    listen(RawListener::Reply(500, "3"));
    const QString path = writeUploadFile(QStringLiteral("a.dwg"), "x");
    QString reply;
    const bool ok = backend().uploadFile(listener_->url(QStringLiteral("/gallery/dwg_collectu")), {}, path, reply,
                                         nullptr);
    // Back ends 0 and 1 leave the status to the caller, who judges the text.
    if (GetParam() == 2) {
        EXPECT_FALSE(ok);
    } else {
        EXPECT_TRUE(ok);
        EXPECT_EQ(reply, QStringLiteral("3"));
    }
}

TEST_P(WireTest, UploadPathWithoutFolder)
{
    listen(RawListener::Reply(200, "1"));
    writeUploadFile(QStringLiteral("bare.dwg"), "x");
    const QString previous = QDir::currentPath();
    // The bare name below resolves against this directory. The previous directory is restored
    // before the checks, so later tests run where they started.
    QDir::setCurrent(dir_.path());
    QString reply;
    const bool ok = backend().uploadFile(listener_->url(QStringLiteral("/gallery/dwg_collectu")), {},
                                         QStringLiteral("bare.dwg"), reply, nullptr);
    QDir::setCurrent(previous);
    if (GetParam() == 2) {
        EXPECT_TRUE(ok);
        // Back end 2 sends an empty filename for a path with no folder.
        EXPECT_NE(BodyOf(firstRequest()).find("name=\"file\"; filename=\"\"\r\n"), std::string::npos)
            << firstRequest();
    } else {
        EXPECT_FALSE(ok);
        // Back ends 0 and 1 refuse the bare name before connecting.
        EXPECT_EQ(listener_->connections(), 0);
    }
}

TEST_P(WireTest, MissingUploadFileFails)
{
    listen(RawListener::Reply(200, "1"));
    QString reply;
    EXPECT_FALSE(backend().uploadFile(listener_->url(QStringLiteral("/gallery/dwg_collectu")), {},
                                      dir_.filePath(QStringLiteral("missing.dwg")), reply, nullptr));
    // Nothing goes out that the server could take for an empty block.
    EXPECT_EQ(listener_->connections(), 0) << firstRequest();
}

// Addresses come from server replies. Only http and https are ever fetched, directly or by a
// redirect: another scheme could make a back end send chosen bytes to any local port.
TEST_P(WireTest, OnlyWebAddressesAreFetched)
{
    // Every non-web address points at this listener's port, so any connection it counts means a
    // scheme other than http or https was fetched.
    RawListener victim({RawListener::Reply(200, "reached")});
    const std::string port = std::to_string(victim.port());
    // Used both directly and as a redirect target below.
    const std::string gopher = "gopher://127.0.0.1:" + port + "/_QUIT%0d%0aSET%20x%0d%0a";
    const std::string addresses[] = {
        gopher,
        "dict://127.0.0.1:" + port + "/d:x",
        "ftp://127.0.0.1:" + port + "/x.zip",
        "telnet://127.0.0.1:" + port,
        "file:///etc/hostname",
        "http+unix://127.0.0.1:" + port + "/x",
    };
    const auto redirectTo = [](const std::string& location) {
        // A 302 with an empty body; the listener closes after sending it.
        return RawListener::Send("HTTP/1.1 302 Found\r\nLocation: " + location
                                 + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    };
    // A null redirector means the name is itself the address to fetch; otherwise the name is a
    // label and the URL comes from the redirector.
    std::vector<std::pair<std::string, std::unique_ptr<RawListener>>> cases;
    for (const std::string& address : addresses)
        cases.emplace_back(address, nullptr);
    for (const std::string& address : {gopher, std::string("file:///etc/hostname")})
        cases.emplace_back("redirect to " + address, std::make_unique<RawListener>(std::vector{redirectTo(address)}));

    const QString upload = writeUploadFile(QStringLiteral("a.dwg"), "x");
    for (const auto& [name, redirector] : cases) {
        SCOPED_TRACE(name);
        const QString url = redirector ? redirector->url(QStringLiteral("/p.zip")) : QString::fromStdString(name);
        const QString target = dir_.filePath(QStringLiteral("got.bin"));
        QString reply;
        EXPECT_FALSE(backend().getToFile(url, target, {}));
        // QFileInfo reports size 0 for a missing file, so this passes whether the target is absent
        // or empty.
        EXPECT_LE(QFileInfo(target).size(), 0);
        EXPECT_FALSE(backend().postForm(url, {}, reply));
        // A refused post must leave reply empty, with nothing copied into it.
        EXPECT_EQ(reply, QString());
        // Back ends 0 and 1 follow no redirect of an upload and leave the status to the caller.
        const bool uploaded = backend().uploadFile(url, {}, upload, reply, nullptr);
        // Only direct addresses are checked, because back ends 0 and 1 pass a redirect's status on
        // to the caller and may report success.
        if (!redirector) {
            EXPECT_FALSE(uploaded);
        }
    }
    EXPECT_EQ(victim.connections(), 0) << victim.requests().front();
}

// BackendName turns each parameter into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, WireTest, ::testing::Values(0, 1, 2), BackendName);

} // namespace
} // namespace blockdock::test
