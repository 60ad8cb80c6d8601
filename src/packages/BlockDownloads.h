#pragma once
// Downloads of single block files for search results: the waiting queue, the active downloads and
// their ids, and one worker thread per file. The queue is the panel thread's; the active downloads
// and the id counter are shared with the workers under the download lock.

#include <QString>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace blockdock {

class MessagePump;

// What a download needs of a search result; two are the same download when all four match.
struct BlockFile {
    QString fileName;
    QString className;
    QString downloadUrl;
    QString localPath;  // checked by whoever built it: inside the library root

    bool operator==(const BlockFile&) const = default;
};

inline constexpr int kMaxWaitingBlockDownloads = 100;
inline constexpr int kBlockDownloadsStartedAtOnce = 15;
// A file this small is an error page, not a drawing.
inline constexpr qint64 kMaxBrokenBlockFileSize = 1024;

class BlockDownloads {
public:
    // panel: the queue the workers report to.
    explicit BlockDownloads(MessagePump& panel);
    // Waits for the workers.
    ~BlockDownloads();
    BlockDownloads(const BlockDownloads&) = delete;
    BlockDownloads& operator=(const BlockDownloads&) = delete;

    // UM_PANEL_ACTION 15, panel thread: a worker for each of the first 15 queued files not yet
    // started.
    void startQueued();

    // Codes 12 and 13 and progress reports, panel thread: the active download of an id.
    std::optional<BlockFile> activeDownload(int id) const;
    // Codes 12 and 13, panel thread: the download of id leaves the active map and the queue.
    void finish(int id);
    // Leaving search mode: the queued files not yet started leave the queue.
    void dropWaiting();
    bool isQueued(const BlockFile& file) const;
    int queuedCount() const;

    void waitForWorkers();

private:
    friend bool EnqueueBlockDownload(BlockDownloads& downloads, const BlockFile& file);
    friend void BlockDownloadWorker(BlockDownloads& downloads, const BlockFile& file) noexcept;

    struct Queued {
        BlockFile file;
        int sequence = 0;
        bool started = false;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Under the lock: the id of a new active download, or none when an equal one is active.
    std::optional<int> registerActive(const BlockFile& file);
    void reapWorkers();

    MessagePump& panel_;
    std::deque<Queued> queue_;
    int nextSequence_ = 0;
    std::vector<Worker> workers_;

    mutable std::mutex lock_;  // the download lock
    std::map<int, BlockFile> active_;
    int idCounter_ = 0;
};

// The download id after counter: 1 to 50,001, then again from 2.
int NextBlockDownloadId(int counter);

// Panel thread. False when 100 downloads are queued already; otherwise file joins the queue, not
// started, with the next sequence number. The caller marks the result queued (state 2) and posts
// UM_PANEL_ACTION 15.
bool EnqueueBlockDownload(BlockDownloads& downloads, const BlockFile& file);

// One download, on its own thread: unless an equal download is active, takes the next id, fetches the file with the id as progress tag and posts
// UM_PANEL_ACTION 12 with the id, or 13 when the download failed or the file came out missing or
// at most 1,024 bytes (it is then deleted).
void BlockDownloadWorker(BlockDownloads& downloads, const BlockFile& file) noexcept;

} // namespace blockdock
