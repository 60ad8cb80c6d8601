#include "Progress.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

using namespace std::chrono_literals;

// Reports go out only when more than 400 ms have passed since the last one (or the start).
TEST(SpacedProgressTest, ReportsMoreThan400MsApartAndAtTheEnd)
{
    ProgressLog log;
    std::chrono::steady_clock::time_point now{};
    SpacedProgress progress({log.pump(), 3}, [&] { return now; });
    const std::pair<std::chrono::milliseconds, std::int64_t> steps[] = {
        {400ms, 10}, {1ms, 10}, {400ms, 10}, {1ms, 10}, {100ms, 10}};
    for (const auto& [elapsed, bytes] : steps) {
        now += elapsed;
        progress.add(bytes);
    }
    progress.finish();
    // At 401 ms and 802 ms, then the end; exactly 400 ms is not enough.
    EXPECT_EQ(log.values(std::uint64_t{3} << 16), (std::vector<std::int64_t>{20, 40, 50}));
}

TEST(SpacedProgressTest, NothingReceivedReportsNothing)
{
    ProgressLog log;
    SpacedProgress progress({log.pump(), 0});
    progress.finish();
    EXPECT_TRUE(log.values(0).empty());
}

TEST(UploadPercentTest, SharesLess15)
{
    EXPECT_EQ(UploadPercentLess15(65536, 100000), 50);
    EXPECT_EQ(UploadPercentLess15(100000, 100000), 85);
    EXPECT_EQ(UploadPercentLess15(1, 1000), -15);
}

} // namespace
} // namespace blockdock::test
