// The byte bound of a download, through each back end, from a real nginx on loopback: an ad
// picture may be 4 MiB and not a byte more, however the server sends it.

#include "AdPicture.h"
#include "HttpBackend.h"
#include "NetTestSupport.h"
#include "NginxServer.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

class BoundedDownloadTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.running()) << ReadAll(server_.errorLog()).toStdString();
        WriteAll(server_.root() + QStringLiteral("/at.bin"), QByteArray(kMaxAdPictureBytes, 'a'));
        WriteAll(server_.root() + QStringLiteral("/over.bin"), QByteArray(kMaxAdPictureBytes + 1, 'o'));
    }

    NginxServer server_;
    QTemporaryDir out_;
};

TEST_P(BoundedDownloadTest, BodiesPastTheBoundFailWithOrWithoutALength)
{
    const struct {
        const char* path;
        bool ok;
    } cases[] = {
        {"/files/at.bin", true},
        {"/files/over.bin", false},
        {"/chunked/at.bin", true},
        {"/chunked/over.bin", false},
    };
    for (const auto& [path, ok] : cases) {
        SCOPED_TRACE(path);
        const QString target = out_.filePath(QStringLiteral("picture"));
        const ProgressTarget bounded{nullptr, 0, kMaxAdPictureBytes};
        EXPECT_EQ(HttpBackendAt(GetParam()).getToFile(server_.url(QString::fromLatin1(path)), target, bounded), ok);
        if (ok) {
            EXPECT_EQ(QFileInfo(target).size(), kMaxAdPictureBytes);
        }
        // Without a bound the same body is fine.
        EXPECT_TRUE(HttpBackendAt(GetParam()).getToFile(server_.url(QString::fromLatin1(path)), target, {}));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BoundedDownloadTest, ::testing::Values(0, 1, 2), BackendName);

} // namespace
} // namespace blockdock::test
