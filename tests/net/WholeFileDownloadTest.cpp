// Block downloads land whole or not at all: readers of the target never see part of a body.

#include "NetTestSupport.h"
#include "RawListener.h"
#include "WholeFileDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace blockdock::test {
namespace {

// The announced length is taken apart from the body, so a body can be sent shorter than announced.
std::string Reply(const std::string& body, std::size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n" + body;
}

class WholeFileDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        target_ = dir_.filePath(QStringLiteral("锅.dwg"));
    }

    // Everything in the folder, hidden files included.
    QStringList folder() const
    {
        // Sorted by name, so the result compares directly with an expected list.
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir_;
    QString target_;
};

TEST_F(WholeFileDownload, ReplacesTheTargetOnlyWithAWholeBodyLongerThanTheLimit)
{
    const std::string drawing(3000, 'd');
    struct Case {
        const char* why;
        std::vector<RawListener::Step> script;
        bool good;
    };
    // The second row sends 1000 of 3000 announced bytes. The third sends a body of exactly 1024
    // bytes with 1024 as the limit, which fails because the body must be longer than the limit.
    const std::vector<Case> cases = {
        {"whole body", {RawListener::Send(Reply(drawing, drawing.size()))}, true},
        {"cut short", {RawListener::Send(Reply(drawing.substr(0, 1000), drawing.size()))}, false},
        {"not over the limit", {RawListener::Send(Reply(std::string(1024, 'e'), 1024))}, false},
        {"status 404", {RawListener::Reply(404, drawing)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Rewritten for every row, so each failing row can show the earlier content survived.
        WriteAll(target_, "old drawing");
        RawListener listener(c.script);
        EXPECT_EQ(HttpGetToFileWhole(listener.url(QStringLiteral("/fav/a.dwg")), target_, nullptr, 0, 1024), c.good);
        EXPECT_EQ(ReadAll(target_), c.good ? QByteArray::fromStdString(drawing) : QByteArray("old drawing"));
        // Success or failure, no hidden partial file is left beside the target.
        EXPECT_EQ(folder(), QStringList{QStringLiteral("锅.dwg")});
    }
    EXPECT_EQ(QFile::permissions(target_) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::ReadOther | QFileDevice::ReadGroup);
}

// 253 bytes of UTF-8: no room beside it for a longer name built from it.
TEST_F(WholeFileDownload, ABlockNameNearTheFileSystemLimitStillDownloads)
{
    const std::string drawing(3000, 'd');
    RawListener listener({RawListener::Send(Reply(drawing, drawing.size()))});
    const QString target = dir_.filePath(QString(83, QChar(u'锅')) + QStringLiteral(".dwg"));
    ASSERT_TRUE(HttpGetToFileWhole(listener.url(QStringLiteral("/fav/a.dwg")), target, nullptr, 0));
    EXPECT_EQ(ReadAll(target), QByteArray::fromStdString(drawing));
}

TEST_F(WholeFileDownload, NothingShowsAtTheTargetWhileTheBodyArrives)
{
    const std::string drawing(8000, 'd');
    auto listener = std::make_unique<RawListener>(
        std::vector<RawListener::Step>{RawListener::Send(Reply(drawing.substr(0, 4000), drawing.size()), RawListener::End::Hold)});
    const QString url = listener->url(QStringLiteral("/fav/a.dwg"));
    bool good = true;
    std::thread download([&] { good = HttpGetToFileWhole(url, target_, nullptr, 0); });

    // Half the body is in the hidden file beside the target.
    const auto partSize = [this] {
        const QStringList files = folder();
        // Counts only when the one file present is a dot file, so a file at the target itself
        // gives 0.
        return files.size() == 1 && files[0].startsWith(u'.') ? QFileInfo(dir_.filePath(files[0])).size() : 0;
    };
    // Waits up to 200 × 25 ms = 5 s for the partial file to reach 4000 bytes.
    for (int attempt = 0; attempt < 200 && partSize() < 4000; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(partSize(), 4000);
    EXPECT_FALSE(QFile::exists(target_));

    // Destroying the listener ends its Hold loop and closes the connection 4000 bytes short. The
    // download then fails and its partial file is removed.
    listener.reset();
    download.join();
    EXPECT_FALSE(good);
    EXPECT_TRUE(folder().isEmpty());
}

} // namespace
} // namespace blockdock::test
