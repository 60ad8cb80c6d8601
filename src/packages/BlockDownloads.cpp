/*
 * Queues block file downloads and runs each on its own thread. startQueued starts workers for the
 * front of the queue; each worker registers its file under a fresh id, downloads it whole and
 * posts the outcome to the panel; finish drops the id and the file's queue entries. lock_ guards
 * only the map of active downloads, which workers reach through registerActive; the queue and the
 * worker list are used without it.
 */
#include "BlockDownloads.h"

#include "FileOps.h"
#include "Message.h"
#include "MessagePump.h"
#include "WholeFileDownload.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace blockdock {
namespace {

constexpr int kIdWrapAbove = 50000;

} // namespace

BlockDownloads::BlockDownloads(MessagePump& panel) : panel_(panel) {}

BlockDownloads::~BlockDownloads()
{
    waitForWorkers();
}

int NextBlockDownloadId(int counter)
{
    // Ids run from 1 (counter 0) up to 50001; a counter of 50001 gives 2, so id 1 is not used
    // again after the wrap.
    return (counter > kIdWrapAbove ? 1 : counter) + 1;
}

bool EnqueueBlockDownload(BlockDownloads& downloads, const BlockFile& file)
{
    if (static_cast<int>(downloads.queue_.size()) >= kMaxWaitingBlockDownloads)
        return false;
    downloads.queue_.push_back({file, ++downloads.nextSequence_, false});
    return true;
}

void BlockDownloads::startQueued()
{
    reapWorkers();
    // Only the first kBlockDownloadsStartedAtOnce entries are considered and already started ones
    // are skipped, so a later entry starts only after an earlier one leaves the queue.
    const auto end = queue_.begin() + std::min<std::ptrdiff_t>(kBlockDownloadsStartedAtOnce, std::ssize(queue_));
    for (auto it = queue_.begin(); it != end; ++it) {
        if (it->started)
            continue;
        it->started = true;
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The file is copied into the thread, and done is set only after the worker returns, so
        // reapWorkers can join the thread without waiting.
        workers_.push_back({std::thread([this, file = it->file, done] {
                                BlockDownloadWorker(*this, file);
                                *done = true;
                            }),
                            done});
    }
}

std::optional<int> BlockDownloads::registerActive(const BlockFile& file)
{
    const std::lock_guard guard(lock_);
    for (const auto& [id, active] : active_) {
        // A file that is already downloading gets no id, and its second worker returns without
        // posting anything.
        if (active == file)
            return std::nullopt;
    }
    const int id = idCounter_ = NextBlockDownloadId(idCounter_);
    active_.emplace(id, file);
    return id;
}

std::optional<BlockFile> BlockDownloads::activeDownload(int id) const
{
    const std::lock_guard guard(lock_);
    const auto it = active_.find(id);
    return it == active_.end() ? std::nullopt : std::optional(it->second);
}

void BlockDownloads::finish(int id)
{
    std::optional<BlockFile> file;
    {
        const std::lock_guard guard(lock_);
        if (const auto it = active_.find(id); it != active_.end()) {
            file = it->second;
            active_.erase(it);
        }
    }
    // This removes every queue entry for the file, not just the first one.
    if (file)
        std::erase_if(queue_, [&](const Queued& queued) { return queued.file == *file; });
}

void BlockDownloads::dropWaiting()
{
    std::erase_if(queue_, [](const Queued& queued) { return !queued.started; });
}

bool BlockDownloads::isQueued(const BlockFile& file) const
{
    return std::any_of(queue_.begin(), queue_.end(), [&](const Queued& queued) { return queued.file == file; });
}

int BlockDownloads::queuedCount() const
{
    return static_cast<int>(queue_.size());
}

void BlockDownloads::reapWorkers()
{
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.done)
            return false;
        worker.thread.join();
        return true;
    });
}

void BlockDownloads::waitForWorkers()
{
    for (Worker& worker : workers_)
        worker.thread.join();
    workers_.clear();
}

void BlockDownloadWorker(BlockDownloads& downloads, const BlockFile& file) noexcept
{
    const std::optional<int> id = downloads.registerActive(file);
    if (!id)
        return;
    MakeDirs(QFileInfo(file.localPath).path());
    // A body of 1,024 bytes or less counts as a broken download.
    const bool good = HttpGetToFileWhole(file.downloadUrl, file.localPath, &downloads.panel_, static_cast<std::uint16_t>(*id),
                                         kMaxBrokenBlockFileSize);
    if (!good)
        QFile::remove(file.localPath);
    downloads.panel_.post(Message{UM_PANEL_ACTION, good ? 12u : 13u, *id});
}

} // namespace blockdock
