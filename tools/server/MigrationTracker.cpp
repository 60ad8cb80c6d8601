/*
 * Keeps each user's announcement and processing state in one map behind one mutex, so route
 * threads may call any method concurrently.
 */
#include "MigrationTracker.h"

namespace blockdock::server {

void MigrationTracker::announce(long long user, std::vector<std::string> folders)
{
    std::lock_guard guard(lock_);
    // Announcing again restarts the window and replaces the folder list.
    State& state = users_[user];
    state.announcedAt = Clock::now();
    state.folders = std::move(folders);
}

bool MigrationTracker::announced(long long user)
{
    std::lock_guard guard(lock_);
    // operator[] adds an empty state for an unknown user, and that state is not open.
    return isOpen(users_[user]);
}

bool MigrationTracker::isOpen(const State& state) const
{
    // The window includes its end: exactly window_ after the announcement still counts as open.
    return state.announcedAt && Clock::now() - *state.announcedAt <= window_;
}

std::optional<std::vector<std::string>> MigrationTracker::takeAnnouncement(long long user)
{
    std::lock_guard guard(lock_);
    State& state = users_[user];
    if (!isOpen(state))
        return std::nullopt;
    // Clearing the time means the folders are taken once; a second call finds the window closed.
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
    // find, unlike operator[], adds no entry for a user who never started processing.
    const auto found = users_.find(user);
    return found != users_.end() && Clock::now() < found->second.busyUntil;
}

}  // namespace blockdock::server
