// https through each back end against nginx with a certificate no system store trusts: every
// back end refuses it. Trusted through SSL_CERT_FILE, the OpenSSL-based back ends 0 and 1 fetch.

#include "HttpBackend.h"
#include "NetTestSupport.h"
#include "NginxServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace blockdock::test {
namespace {

class TlsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.running()) << ReadAll(server_.errorLog()).toStdString();
        WriteAll(server_.root() + QStringLiteral("/small.bin"), "secret package");
        target_ = out_.filePath(QStringLiteral("got.bin"));
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    NginxServer server_{true};
    QTemporaryDir out_;
    QString target_;
};

TEST_P(TlsTest, UntrustedCertificateIsRefused)
{
    const HttpBackend& backend = HttpBackendAt(GetParam());
    EXPECT_FALSE(backend.getToFile(server_.url(QStringLiteral("/files/small.bin")), target_, {}));
    EXPECT_NE(ReadAll(target_), "secret package");
    QString reply;
    EXPECT_FALSE(backend.postForm(server_.url(QStringLiteral("/files/small.bin")), {}, reply));
}

// libcurl takes its trust store from its build, not from SSL_CERT_FILE: back ends 0 and 1 only.
class TrustedTlsTest : public TlsTest {};

TEST_P(TrustedTlsTest, TrustedCertificateServes)
{
    ::setenv("SSL_CERT_FILE", QFile::encodeName(server_.certificatePath()).constData(), 1);
    ASSERT_TRUE(HttpBackendAt(GetParam()).getToFile(server_.url(QStringLiteral("/files/small.bin")), target_, {}));
    EXPECT_EQ(ReadAll(target_), "secret package");
}

// The certificate names 127.0.0.1 only: the same server reached as "localhost" is refused.
TEST_P(TrustedTlsTest, HostNameMismatchIsRefused)
{
    ::setenv("SSL_CERT_FILE", QFile::encodeName(server_.certificatePath()).constData(), 1);
    QString url = server_.url(QStringLiteral("/files/small.bin"));
    url.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    EXPECT_FALSE(HttpBackendAt(GetParam()).getToFile(url, target_, {}));
}

INSTANTIATE_TEST_SUITE_P(Backends, TlsTest, ::testing::Values(0, 1, 2), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, TrustedTlsTest, ::testing::Values(0, 1), BackendName);

} // namespace
} // namespace blockdock::test
