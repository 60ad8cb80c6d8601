// Block downloads for search results against a server on loopback: the queue limit, the first 15
// started, the ids, and the ends reported for good, small and failed files.

#include "BlockDownloads.h"
#include "ManualMessagePump.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "../support/TempDir.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

// The fixture gives each test a fresh temporary folder and a manually drained pump that records
// every panel-action message as an end. It also holds a BlockDownloads bound to that pump. server_
// stays empty unless a test starts one.
class BlockDownloadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        // Only UM_PANEL_ACTION messages are kept, as (wParam, lParam) pairs that the tests read as
        // (end code, download id). Every message is answered with 0.
        pump_.setHandler([this](const Message& message) {
            if (message.id == UM_PANEL_ACTION)
                ends_.emplace_back(message.wParam, message.lParam);
            return std::int64_t{0};
        });
    }

    BlockFile file(int i) const
    {
        // Entry i pairs a URL on the loopback server, or empty text when no server runs, with a
        // local path under the temporary folder. For example, file(3) maps to /files/3.dwg and
        // .../search/Kitchen/Sinks/Sink3.dwg.
        return {u"Sink%1.dwg"_s.arg(i), u"Kitchen"_s, server_ ? server_->url(u"/files/%1.dwg"_s.arg(i)) : QString(),
                temp_.path() + u"/search/Kitchen/Sinks/Sink%1.dwg"_s.arg(i)};
    }
    // Waits until count ends have been reported.
    void waitForEnds(size_t count)
    {
        // The loop pumps in one-second waits until enough ends arrive or 60 seconds pass. The
        // assertion then fails the test instead of letting it hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ends_.size() < count && std::chrono::steady_clock::now() < deadline)
            pump_.waitAndDrain(1000);
        ASSERT_EQ(ends_.size(), count);
    }

    TempDir temp_;
    ManualMessagePump pump_;
    std::vector<std::pair<std::uint64_t, std::int64_t>> ends_;  // code, id
    std::unique_ptr<RawListener> server_;
    // This member is declared after pump_ so the pump already exists when BlockDownloads is built
    // with it. Members are destroyed in reverse order, so downloads_ goes first.
    BlockDownloads downloads_{pump_};
};

TEST_F(BlockDownloadsTest, The101stQueuedDownloadIsRefused)
{
    // The count check below shows the limit is 100: entries 0 to 99 fill the queue and entry 100
    // is refused.
    for (int i = 0; i < kMaxWaitingBlockDownloads; ++i)
        ASSERT_TRUE(EnqueueBlockDownload(downloads_, file(i))) << i;
    EXPECT_FALSE(EnqueueBlockDownload(downloads_, file(100)));
    EXPECT_EQ(downloads_.queuedCount(), 100);
    EXPECT_TRUE(downloads_.isQueued(file(99)));

    // Emptying the waiting queue makes room again, so the refused entry is now accepted.
    downloads_.dropWaiting();
    EXPECT_EQ(downloads_.queuedCount(), 0);
    EXPECT_TRUE(EnqueueBlockDownload(downloads_, file(100)));
}

TEST_F(BlockDownloadsTest, StartsTheFirst15QueuedAndReportsEachEndWithItsId)
{
    // The 2000-byte reply stays above the 1,024-byte threshold tested below, so every download
    // here ends as code 12.
    server_ = std::make_unique<RawListener>(std::vector{RawListener::Reply(200, std::string(2000, 'd'))});
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(EnqueueBlockDownload(downloads_, file(i)));

    downloads_.startQueued();
    // If the second call started running entries again, the connection count below would exceed
    // 15.
    downloads_.startQueued();  // started ones are not started again
    waitForEnds(15);
    // Waiting for the workers ensures files are fully written and connections counted before the
    // checks.
    downloads_.waitForWorkers();

    EXPECT_EQ(server_->connections(), 15);
    std::set<std::int64_t> ids;
    for (const auto& [code, id] : ends_) {
        EXPECT_EQ(code, 12u);
        ids.insert(id);
        // An ended download stays active until finish, so its local path can still be found by its
        // id.
        const std::optional<BlockFile> active = downloads_.activeDownload(static_cast<int>(id));
        ASSERT_TRUE(active);
        EXPECT_EQ(QFileInfo(active->localPath).size(), 2000);
    }
    // A fresh BlockDownloads numbers its first 15 downloads 1 to 15.
    EXPECT_EQ(ids, (std::set<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // Finishing the 15 frees their slots. The 5 still queued start on the next startQueued, which
    // brings the connection count to 20.
    for (const std::int64_t id : ids)
        downloads_.finish(static_cast<int>(id));
    EXPECT_EQ(downloads_.queuedCount(), 5);
    EXPECT_FALSE(downloads_.activeDownload(1));
    downloads_.startQueued();
    waitForEnds(20);
    EXPECT_EQ(server_->connections(), 20);
}

TEST_F(BlockDownloadsTest, ASmallOrFailedDownloadEndsAs13AndLeavesNoFile)
{
    struct Case {
        const char* why;
        RawListener::Step reply;
        std::uint64_t code;
    };
    const Case cases[] = {
        {"1,025 bytes: a drawing", RawListener::Reply(200, std::string(1025, 'd')), 12},
        {"1,024 bytes: an error page", RawListener::Reply(200, std::string(1024, 'e')), 13},
        {"empty reply", RawListener::Reply(200, ""), 13},
        {"not found", RawListener::Reply(404, std::string(5000, 'n')), 13},
        {"cut half-way",
         RawListener::Step{false, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n"
                                      + std::string(2500, 'h')},
         13},
    };
    // Each case uses its own file name, so a file left by an earlier case cannot satisfy the
    // existence check.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new listener is made per case because each one carries only the single reply it is
        // given.
        server_ = std::make_unique<RawListener>(std::vector{c.reply});
        ends_.clear();
        ASSERT_TRUE(EnqueueBlockDownload(downloads_, file(i)));
        downloads_.startQueued();
        waitForEnds(1);
        EXPECT_EQ(ends_.front().first, c.code);
        // The file stays on disk only for a code-12 end. 1,025 bytes count as a drawing, while
        // 1,024 bytes or fewer end as 13.
        EXPECT_EQ(QFileInfo::exists(file(i).localPath), c.code == 12);
        // Finishing and waiting leave the queue empty before the next case, as the final check
        // confirms.
        downloads_.finish(static_cast<int>(ends_.front().second));
        downloads_.waitForWorkers();
        ++i;
    }
    EXPECT_EQ(downloads_.queuedCount(), 0);
}

TEST(BlockDownloadIdTest, RunsFrom1To50001ThenAgainFrom2)
{
    // The traced values: counter 0 gives 1, 50000 gives 50001, and 50001 wraps to 2, not to 1.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {49999, 50000}, {50000, 50001}, {50001, 2}};
    for (const auto& [counter, next] : cases)
        EXPECT_EQ(NextBlockDownloadId(counter), next) << counter;
}

} // namespace
} // namespace blockdock::test
