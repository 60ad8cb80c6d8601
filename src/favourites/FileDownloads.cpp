/*
 * Fetches the missing block files of favourites grid rows in the background. takeVisibleRows turns
 * queued rows into waiting paths, keeping only on-screen rows whose path is not already waiting or
 * active. startNext moves one waiting path to active_ and starts a worker thread filed under a new
 * ticket. ended joins that worker, frees its path and asks for a thumbnail redraw. pending_,
 * active_ and workers_ are touched only on the panel thread, while each worker uses its own copies
 * and panel_.post.
 */
#include "FileDownloads.h"

#include "FavouritesIndex.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelState.h"
#include "PanelView.h"
#include "WholeFileDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace blockdock {
namespace {

constexpr std::uint64_t kFileArrived = 1;
constexpr std::uint64_t kFileFailed = 2;
constexpr std::uint64_t kThumbnailRedraw = 1;

} // namespace

bool FetchFavouriteFile(const QString& path, const QString& url)
{
    // The scheme is lowercased, so "HTTPS" is fetched too. Any other scheme, and an empty URL,
    // goes straight to removal.
    const QString scheme = QUrl(url).scheme().toLower();
    const bool fetchable = scheme == u"http" || scheme == u"https";
    if (fetchable && HttpGetToFileWhole(url, path, nullptr, 0))
        return true;
    // After a failed or skipped fetch, whatever lies at path is removed, so a row never finds a
    // half-written block.
    if (QFileInfo::exists(path))
        (void)QFile::remove(path);
    return false;
}

FileDownloads::FileDownloads(MessagePump& panel, PanelView& view)
    : panel_(panel)
    , view_(view)
{
}

FileDownloads::~FileDownloads()
{
    for (auto& [ticket, worker] : workers_)
        worker.thread.join();
}

void FileDownloads::queueRow(int row)
{
    // A row that is already queued is not added twice.
    if (std::find(missingRows_.begin(), missingRows_.end(), row) == missingRows_.end())
        missingRows_.push_back(row);
}

void FileDownloads::takeVisibleRows(const PanelState& state, bool favouritesShown)
{
    if (!favouritesShown)
        return;
    // Sorting takes the rows in ascending order, so rows higher on the grid are fetched first.
    std::sort(missingRows_.begin(), missingRows_.end());
    const int gridHeight = view_.gridClientHeight();
    for (const int row : missingRows_) {
        if (row < 0 || row >= static_cast<int>(state.gridItems.size()))
            continue;
        const std::optional<PixelRect> rect = view_.gridItemRect(row);
        // A row is skipped when its rectangle lies wholly above 0 or below the grid height. With a
        // height of 400, y=-50 h=40 is skipped and y=390 is kept. A row with no rectangle is still
        // taken.
        if (rect && (rect->y + rect->height < 0 || rect->y > gridHeight))
            continue;
        const QString& path = state.gridItems[static_cast<size_t>(row)].path;
        // A path being fetched is not fetched twice at once: both workers would write one file.
        if (path.isEmpty() || pending_.contains(path) || active_.contains(path))
            continue;
        pending_ << path;
        // One event is posted per path that was taken.
        panel_.post({UM_FAVOURITES_EVENT, 3, 0});
    }
    // All queued rows are dropped once the favourites are shown, including rows skipped as off
    // screen.
    missingRows_.clear();
}

void FileDownloads::startNext(const FavouritesIndex& index)
{
    if (active_.size() >= kMaxFileDownloads || pending_.isEmpty())
        return;
    const QString path = pending_.takeFirst();
    active_ << path;
    const QString url = index.blockUrlByPath(path);
    // Tickets only increase, so each worker has its own key. The worker reports its ticket rather
    // than the path.
    const std::int64_t ticket = ++lastTicket_;
    workers_[ticket] = {path, std::thread([this, path, url, ticket] {
        const bool arrived = FetchFavouriteFile(path, url);
        panel_.post({UM_FAVOURITES_EVENT, arrived ? kFileArrived : kFileFailed, ticket});
    })};
}

void FileDownloads::ended(int code, std::int64_t ticket, const PanelState& state)
{
    const auto worker = workers_.find(ticket);
    if (worker == workers_.end())
        return;
    // The worker is joined before its entry is erased, so its std::thread is never destroyed while
    // still joinable.
    worker->second.thread.join();
    const QString path = worker->second.path;
    workers_.erase(worker);
    // The slot is freed whatever the outcome. Only an arrival leads to a redraw.
    active_.removeOne(path);
    if (code != kFileArrived)
        return;
    // The row is found by path at report time, since rows may have moved since the file was
    // queued.
    const auto row = std::find_if(state.gridItems.begin(), state.gridItems.end(), [&](const GridItem& item) { return item.path == path; });
    if (row != state.gridItems.end())
        panel_.post({UM_THUMBNAIL_READY, kThumbnailRedraw, static_cast<std::int64_t>(row - state.gridItems.begin())});
}

} // namespace blockdock
