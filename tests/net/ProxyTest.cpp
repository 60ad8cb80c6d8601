// The proxy settings of the environment: read for back end 1, left to the library by back end 2.

#include "EnvironmentProxy.h"
#include "HttpBackend.h"
#include "NetTestSupport.h"
#include "RawListener.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace blockdock::test {
namespace {

class ProxyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
    }
};

TEST_F(ProxyTest, EnvironmentVariables)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> environment;
        const char* url;
        const char* proxyHost;  // empty: direct
        int proxyPort;
        const char* user = "";
        const char* password = "";
    };
    const Case cases[] = {
        {"none set", {}, "http://lib.example/a", "", 0},
        {"http", {{"http_proxy", "http://proxy.example:3128/"}}, "http://lib.example/a", "proxy.example", 3128},
        {"no scheme, no port", {{"http_proxy", "proxy.example"}}, "http://lib.example/a", "proxy.example", 1080},
        {"http_proxy is not for https", {{"http_proxy", "proxy.example:3128"}}, "https://lib.example/a", "", 0},
        {"upper-case https", {{"HTTPS_PROXY", "proxy.example:8443"}}, "https://lib.example/a", "proxy.example", 8443},
        {"no_proxy suffix",
         {{"http_proxy", "proxy.example:3128"}, {"no_proxy", "other.test, .example"}},
         "http://lib.example/a", "", 0},
        {"no_proxy other names",
         {{"http_proxy", "proxy.example:3128"}, {"NO_PROXY", "ample,library.example"}},
         "http://lib.example/a", "proxy.example", 3128},
        {"no_proxy star", {{"http_proxy", "proxy.example:3128"}, {"no_proxy", "*"}}, "http://lib.example/a", "", 0},
        {"credentials", {{"http_proxy", "http://ann:s%40fe@proxy.example:3128"}}, "http://lib.example/a",
         "proxy.example", 3128, "ann", "s@fe"},
        {"user only, no port", {{"http_proxy", "ann@proxy.example"}}, "http://lib.example/a", "proxy.example", 1080,
         "ann", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        for (const auto& [name, value] : c.environment)
            ::setenv(name, value, 1);
        const auto proxy = EnvironmentProxy(SplitUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(proxy ? proxy->host : QString(), QString::fromLatin1(c.proxyHost));
        EXPECT_EQ(proxy ? proxy->port : 0, c.proxyPort);
        EXPECT_EQ(proxy ? proxy->user : QString(), QString::fromLatin1(c.user));
        EXPECT_EQ(proxy ? proxy->password : QString(), QString::fromLatin1(c.password));
    }
}

// Through the proxy the request line carries the whole URL (POCO always names the port), and a
// proxy that names a user gets the credentials, Basic, and one that names none gets no field.
TEST_F(ProxyTest, BackEnds1And2GoThroughTheProxy)
{
    struct Case {
        const char* credentials;  // written before the proxy's host
        std::string authorization;
    };
    const Case cases[] = {
        {"", ""},
        {"ann:s%40fe:1@", "Basic " + QByteArray("ann:s@fe:1").toBase64().toStdString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.credentials);
        RawListener proxy({RawListener::Reply(200, "via proxy")});
        ::setenv("http_proxy", ("http://" + std::string(c.credentials) + "127.0.0.1:" + std::to_string(proxy.port())).c_str(),
                 1);
        QTemporaryDir dir;
        for (int backend : {1, 2}) {
            SCOPED_TRACE(backend);
            const QString target = dir.filePath(QStringLiteral("p.zip"));
            ASSERT_TRUE(HttpBackendAt(backend).getToFile(QStringLiteral("http://library.invalid/p.zip"), target, {}));
            EXPECT_EQ(ReadAll(target), "via proxy");
        }
        const auto requests = proxy.requests();
        ASSERT_EQ(requests.size(), 2u);
        for (const std::string& request : requests) {
            const std::string line = RequestLine(request);
            EXPECT_TRUE(line == "GET http://library.invalid/p.zip HTTP/1.1"
                        || line == "GET http://library.invalid:80/p.zip HTTP/1.1")
                << line;
            EXPECT_EQ(HeaderValue(request, "Proxy-Authorization"), c.authorization);
        }
    }
}

} // namespace
} // namespace blockdock::test
