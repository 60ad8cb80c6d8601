#pragma once
// Progress reports of the transport, posted to the panel's queue as UM_DOWNLOAD_PROGRESS.

#include <chrono>
#include <cstdint>
#include <functional>

namespace blockdock {

class MessagePump;

// Where a download reports: the pump (none: no reports) and the caller's tag, sent in the high
// word of wParam. Tag 0 is a library package.
struct ProgressTarget {
    MessagePump* pump = nullptr;
    std::uint16_t tag = 0;
    // A download whose body grows past this many bytes stops and fails; 0: no bound.
    std::int64_t maxBytes = 0;
};

// Whether a download that has received bytes so far has grown past the target's bound.
bool PastBound(const ProgressTarget& target, std::int64_t bytes);

void PostDownloadProgress(const ProgressTarget& target, std::int64_t bytes);
// wParam 2, lParam the percentage.
void PostUploadProgress(MessagePump* pump, std::int64_t percent);

// The upload report of back ends 0 and 1: the share of the file sent, truncated, less 15.
std::int64_t UploadPercentLess15(std::int64_t sent, std::int64_t total);

// Download reports of back ends 0 and 1: the running total whenever more than 400 ms have passed
// since the last report (or the start), and once more at the end when anything arrived.
class SpacedProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SpacedProgress(ProgressTarget target, Clock clock = &std::chrono::steady_clock::now);

    // False once the total has grown past the target's bound: the download must stop.
    bool add(std::int64_t bytes);
    void finish();
    std::int64_t total() const { return total_; }

private:
    ProgressTarget target_;
    Clock clock_;
    std::chrono::steady_clock::time_point last_;
    std::int64_t total_ = 0;
};

} // namespace blockdock
