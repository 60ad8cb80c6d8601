#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace blockdock::server {

// What the server knows about each user's favourites migration, in memory:
// - an announcement ("/gallery/lfsync", with the user's token) opens a window in which one
//   package upload for that user is accepted, since the upload itself carries no token;
// - after a package was taken, the user counts as "processing" for the configured delay.
class MigrationTracker {
public:
    using Clock = std::chrono::steady_clock;

    MigrationTracker(std::chrono::milliseconds processingDelay, std::chrono::milliseconds announcementWindow)
        : delay_(processingDelay), window_(announcementWindow)
    {
    }

    void announce(long long user, std::vector<std::string> folders);
    // True while the user's announcement admits an upload.
    [[nodiscard]] bool announced(long long user);
    // The announced folder names, once, while the window is open; empty otherwise.
    [[nodiscard]] std::optional<std::vector<std::string>> takeAnnouncement(long long user);
    void end(long long user);

    void startProcessing(long long user);
    [[nodiscard]] bool processing(long long user);
    [[nodiscard]] std::chrono::milliseconds delay() const { return delay_; }

private:
    struct State {
        std::optional<Clock::time_point> announcedAt;
        std::vector<std::string> folders;
        Clock::time_point busyUntil{};
    };

    [[nodiscard]] bool isOpen(const State& state) const;

    std::chrono::milliseconds delay_;
    std::chrono::milliseconds window_;
    std::mutex lock_;
    std::map<long long, State> users_;
};

}  // namespace blockdock::server
