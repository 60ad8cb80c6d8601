#pragma once
// The block files of favourites rows that were drawn without their file: queued by grid row,
// fetched only for rows on screen, at most six at a time, each on a worker of its own. A worker
// only downloads and posts UM_FAVOURITES_EVENT 1 (done) or 2 (failed) with a ticket the panel
// thread turns back into the path. Panel thread only, except the workers.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

namespace blockdock {

class FavouritesIndex;
class MessagePump;
class PanelView;
struct PanelState;

inline constexpr int kMaxFileDownloads = 6;

class FileDownloads {
public:
    FileDownloads(MessagePump& panel, PanelView& view);
    // Waits for the workers, so none outlives the queue it posts to.
    ~FileDownloads();
    FileDownloads(const FileDownloads&) = delete;
    FileDownloads& operator=(const FileDownloads&) = delete;

    void queueRow(int row);
    // Paths wait for a free slot.
    bool queued() const { return !pending_.isEmpty(); }
    // Nothing waits and nothing is being fetched.
    bool idle() const { return pending_.isEmpty() && active_.isEmpty(); }
    // Moves the queued rows that are on screen to the waiting paths; rows stay queued while the
    // favourites are not shown.
    void takeVisibleRows(const PanelState& state, bool favouritesShown);
    // Starts the first waiting path when a slot is free; its URL comes from the index.
    void startNext(const FavouritesIndex& index);
    // A worker's report: frees its slot and, when the file arrived, redraws its row.
    void ended(int code, std::int64_t ticket, const PanelState& state);

    const QStringList& activePaths() const { return active_; }

private:
    MessagePump& panel_;
    PanelView& view_;
    std::vector<int> missingRows_;
    QStringList pending_;
    QStringList active_;
    std::int64_t lastTicket_ = 0;
    struct Worker {
        QString path;
        std::thread thread;
    };
    std::map<std::int64_t, Worker> workers_;
};

// The worker's body: the file at url into path, or no file at all. Only http and https URLs are
// fetched. True when the file arrived.
bool FetchFavouriteFile(const QString& path, const QString& url);

} // namespace blockdock
