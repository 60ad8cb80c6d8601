/*
 * Posts progress messages to a pump, or nothing when the pump is null. SpacedProgress keeps a
 * running download total, reports it when more than 400 ms have passed since the last report, and
 * tells the caller to stop once the total passes the bound.
 */
#include "Progress.h"

#include "MessagePump.h"

namespace blockdock {

void PostDownloadProgress(const ProgressTarget& target, std::int64_t bytes)
{
    // The tag goes in the high word, so a tag of 3 is sent as 3 << 16 = 196608.
    if (target.pump)
        target.pump->post({UM_DOWNLOAD_PROGRESS, static_cast<std::uint64_t>(target.tag) << 16, bytes});
}

void PostUploadProgress(MessagePump* pump, std::int64_t percent)
{
    if (pump)
        pump->post({UM_DOWNLOAD_PROGRESS, 2, percent});
}

bool PastBound(const ProgressTarget& target, std::int64_t bytes)
{
    return target.maxBytes > 0 && bytes > target.maxBytes;
}

std::int64_t UploadPercentLess15(std::int64_t sent, std::int64_t total)
{
    // Sending 50 of 200 bytes gives 25 - 15 = 10; sending nothing gives -15.
    return sent * 100 / total - 15;
}

SpacedProgress::SpacedProgress(ProgressTarget target, Clock clock)
    : target_(target), clock_(std::move(clock)), last_(clock_())
{
}

bool SpacedProgress::add(std::int64_t bytes)
{
    total_ += bytes;
    const auto now = clock_();
    if (now - last_ > std::chrono::milliseconds(400)) {
        PostDownloadProgress(target_, total_);
        last_ = now;
    }
    return !PastBound(target_, total_);
}

void SpacedProgress::finish()
{
    if (total_ > 0)
        PostDownloadProgress(target_, total_);
}

} // namespace blockdock
