#include "MigrationTracker.h"

namespace blockdock::server {

void MigrationTracker::announce(long long user, std::vector<std::string> folders)
{
    std::lock_guard guard(lock_);
    State& state = users_[user];
    state.announcedAt = Clock::now();
    state.folders = std::move(folders);
}

std::optional<std::vector<std::string>> MigrationTracker::takeAnnouncement(long long user)
{
    std::lock_guard guard(lock_);
    State& state = users_[user];
    if (!state.announcedAt || Clock::now() - *state.announcedAt > window_)
        return std::nullopt;
    state.announcedAt.reset();
    return std::move(state.folders);
}

void MigrationTracker::end(long long user)
{
    std::lock_guard guard(lock_);
    users_[user].announcedAt.reset();
}

void MigrationTracker::startProcessing(long long user)
{
    std::lock_guard guard(lock_);
    users_[user].busyUntil = Clock::now() + delay_;
}

bool MigrationTracker::processing(long long user)
{
    std::lock_guard guard(lock_);
    const auto found = users_.find(user);
    return found != users_.end() && Clock::now() < found->second.busyUntil;
}

}  // namespace blockdock::server
