// Downloads through each back end from a real nginx on loopback.

#include "HttpBackend.h"
#include "NetTestSupport.h"
#include "NginxServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace blockdock::test {
namespace {

constexpr std::uint16_t kTag = 7;
constexpr std::uint64_t kTagWParam = std::uint64_t{kTag} << 16;

QByteArray Pattern(qsizetype size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

class GetToFileTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.running()) << ReadAll(server_.errorLog()).toStdString();
        small_ = Pattern(5000, 1);
        WriteAll(server_.root() + QStringLiteral("/small.bin"), small_);
        WriteAll(server_.root() + QStringLiteral("/empty.bin"), {});
        target_ = out_.filePath(QStringLiteral("target.bin"));
    }

    bool get(const QString& path)
    {
        return HttpBackendAt(GetParam()).getToFile(server_.url(path), target_, {progress_.pump(), kTag});
    }

    bool leavesEmptyFileOnFailure() const { return GetParam() == 2; }

    NginxServer server_;
    QTemporaryDir out_;
    QString target_;
    QByteArray small_;
    ProgressLog progress_;
};

// Every way of delivering a 200 body lands the same bytes in the file.
TEST_P(GetToFileTest, BodiesOfStatus200LandInTheFile)
{
    for (const char* path : {"/files/small.bin", "/moved", "/found", "/chunked/small.bin"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(get(QString::fromLatin1(path)));
        EXPECT_EQ(ReadAll(target_), small_);
    }
    const std::vector<std::int64_t> reports = progress_.values(kTagWParam);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), small_.size());
}

TEST_P(GetToFileTest, EmptyBodyGivesAnEmptyFile)
{
    WriteAll(target_, "old content");
    ASSERT_TRUE(get(QStringLiteral("/files/empty.bin")));
    EXPECT_TRUE(QFileInfo::exists(target_));
    EXPECT_EQ(QFileInfo(target_).size(), 0);
    // Only back end 2 reports a body of nothing.
    if (GetParam() != 2) {
        EXPECT_TRUE(progress_.values(kTagWParam).empty());
    }
}

TEST_P(GetToFileTest, NotFoundFailsAndLeavesNoFileOrAnEmptyOne)
{
    WriteAll(target_, "old content");
    EXPECT_FALSE(get(QStringLiteral("/files/missing.bin")));
    // The error page is read like any body, with progress, before the call fails.
    const std::vector<std::int64_t> reports = progress_.values(kTagWParam);
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(reports.back(), 0);
    if (leavesEmptyFileOnFailure()) {
        ASSERT_TRUE(QFileInfo::exists(target_));
        EXPECT_EQ(QFileInfo(target_).size(), 0);
    } else {
        EXPECT_FALSE(QFileInfo::exists(target_));
    }
}

TEST_P(GetToFileTest, RedirectLoopFails)
{
    EXPECT_FALSE(get(QStringLiteral("/loop")));
}

TEST_P(GetToFileTest, TargetInAMissingFolderFails)
{
    target_ = out_.filePath(QStringLiteral("no/such/folder/target.bin"));
    EXPECT_FALSE(get(QStringLiteral("/files/small.bin")));
}

TEST_P(GetToFileTest, HundredMegabytesStreamToDiskWithGrowingReports)
{
    const QByteArray big = Pattern(100 * 1024 * 1024, 2);
    WriteAll(server_.root() + QStringLiteral("/big.bin"), big);
    ASSERT_TRUE(get(QStringLiteral("/files/big.bin")));
    EXPECT_TRUE(ReadAll(target_) == big);

    const std::vector<std::int64_t> reports = progress_.values(kTagWParam);
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), big.size());
}

INSTANTIATE_TEST_SUITE_P(Backends, GetToFileTest, ::testing::Values(0, 1, 2), BackendName);

} // namespace
} // namespace blockdock::test
