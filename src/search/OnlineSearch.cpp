/*
 * Runs online searches on worker threads and manages the rows, downloads and row states of the
 * result list on the panel thread. Each search takes a ticket from counter_. Its worker queries
 * the server, clears outdated cache classes, builds the rows, stores them in reply_ only while it
 * is still the newest search, and then posts code 16 (or 20 on failure). rowAction is the panel
 * thread's entry for those codes and for download events: 12/13 end a download, 14 clears a shown
 * failure, 15 starts queued downloads. Row states used here are 0 installed, 1 collected, 2
 * queued, 3 failed, 4 cached, 5 not on disk.
 */
#include "OnlineSearch.h"

#include "LibraryEndpoints.h"
#include "LibraryReplies.h"
#include "FileOps.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "PanelView.h"
#include "SearchCache.h"
#include "SearchListView.h"
#include "TabModel.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>

namespace blockdock {
namespace {

constexpr auto kFailureShownFor = std::chrono::milliseconds(3000);
// Smallest percentage drawn for a download in progress, so a bar appears as soon as the first
// bytes arrive.
constexpr int kLeastProgress = 8;

void Post(MessagePump& pump, std::uint64_t code, std::int64_t lParam = 0)
{
    pump.post(Message{UM_PANEL_ACTION, code, lParam});
}

// The installed file is preferred over the cache, so a block that is both installed and cached
// shows as state 0. A row in state 5 without a cache path keeps an empty localPath, which makes
// enqueueBlockDownload refuse it.
SearchRow ServerRow(const QString& libraryRoot, const SearchItem& item, bool autoDownload)
{
    SearchRow row;
    row.name = item.filename;
    row.className = item.classify;
    row.subClassName = item.subclass;
    row.downloadUrl = item.downloadUrl;
    row.size = item.size;
    row.autoDownload = autoDownload;
    const std::optional<QString> installed = InstalledBlockPath(libraryRoot, row.className, row.subClassName, row.name);
    if (installed && QFileInfo(*installed).isFile()) {
        row.localPath = *installed;
        row.state = 0;
    } else if (const std::optional<QString> cached = SearchCachePath(libraryRoot, row.className, row.subClassName, row.name)) {
        row.localPath = *cached;
        row.state = QFileInfo(*cached).isFile() ? 4 : 5;
    } else {
        // Names that may not reach the disk: shown, but never fetched.
        row.state = 5;
    }
    return row;
}

// Blocks of the favourites folder whose names match, in tree order, as collected rows.
std::vector<SearchRow> FavouritesMatches(LibraryNode* root, const QString& text)
{
    std::vector<SearchRow> rows;
    if (!root)
        return rows;
    const auto favourites = std::find_if(root->folders.begin(), root->folders.end(),
                                         [](const auto& folder) { return folder->title == kFavouritesText; });
    if (favourites == root->folders.end())
        return rows;
    // Only the first top-level folder with the favourites title is searched. Its matches get state
    // 1 and are placed above the server rows by showReply.
    for (const LibraryNode* block : FindBlocksByName(**favourites, text)) {
        if (std::optional<SearchRow> row = LocalResultRow(*block)) {
            row->state = 1;
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

} // namespace

OnlineSearch::OnlineSearch(MessagePump& panel, PanelView& view, QString libraryRoot)
    : panel_(panel), view_(view), libraryRoot_(std::move(libraryRoot)), downloads_(panel)
{
}

OnlineSearch::~OnlineSearch()
{
    waitForWorkers();
}

void OnlineSearch::watch(PanelState& state)
{
    state_ = &state;
}

void OnlineSearch::setList(SearchListView* list)
{
    list_ = list;
}

void OnlineSearch::startOnlineSearch(const QString& text)
{
    if (libraryRoot_.isEmpty() || text.isEmpty())
        return;
    // An empty library root or empty text returns before any ticket is taken, so the current
    // search and its reply stay as they were.
    int ticket = 0;
    {
        const std::lock_guard guard(lock_);
        ticket = ++counter_;
        running_[ticket] = true;
        // Discarding the stored reply ensures a result from an older search can never be shown
        // once a newer search begins.
        reply_.reset();
    }
    startThread([this, ticket, text] { runWorker(ticket, text); });
}

void OnlineSearch::runWorker(int ticket, const QString& text) noexcept
{
    // Returns true and forgets the ticket when a newer search has started, so only the newest
    // search reports a failure.
    const auto dropUnlessNewest = [&] {
        const std::lock_guard guard(lock_);
        if (ticket == counter_)
            return false;
        running_.erase(ticket);
        return true;
    };
    MakeDirs(SearchCacheFolder(libraryRoot_));
    const ServerReply server = SearchLibrary(text);
    const std::optional<SearchReply> reply = server.ok ? ReadSearchReply(server.text) : std::nullopt;
    if (!reply) {
        if (!dropUnlessNewest())
            Post(panel_, 20, ticket);
        return;
    }
    {
        // Workers of overlapping searches can both reach this point, so the versions file is read
        // and rewritten by one worker at a time.
        const std::lock_guard guard(cacheLock_);
        ApplyClassVersions(libraryRoot_, reply->versions);
    }
    std::vector<SearchRow> rows;
    rows.reserve(reply->items.size());
    for (const SearchItem& item : reply->items)
        rows.push_back(ServerRow(libraryRoot_, item, reply->autoDownload));
    {
        const std::lock_guard guard(lock_);
        // A newer search may have started while the rows were being built. The newer search's
        // reply_.reset ran earlier, so storing these rows now would show stale results.
        if (ticket != counter_) {
            running_.erase(ticket);
            return;
        }
        reply_ = Reply{ticket, std::move(rows)};
    }
    Post(panel_, 16, ticket);
}

void OnlineSearch::showReply(int ticket)
{
    std::vector<SearchRow> rows;
    {
        const std::lock_guard guard(lock_);
        // The ticket is forgotten even when the reply is stale, so currentSearchFinished reports
        // the newest search as finished once its own code 16 arrives.
        running_.erase(ticket);
        if (!reply_ || reply_->ticket != ticket || ticket != counter_)
            return;
        rows = std::move(reply_->rows);
        reply_.reset();
    }
    // The user may have left the search view while the search ran.
    if (!state_ || state_->panelMode != PanelMode::Search)
        return;
    for (SearchRow& row : rows) {
        // Only rows whose file is on disk (installed or cached) can match a collected path.
        // Example: a cached row whose localPath was passed to markCollected changes from 4 to 1.
        if ((row.state == 0 || row.state == 4) && collected_.contains(row.localPath))
            row.state = 1;
    }
    std::vector<SearchRow> favourites = FavouritesMatches(state_->root.get(), state_->lastSearchText);
    rows.insert(rows.begin(), std::make_move_iterator(favourites.begin()), std::make_move_iterator(favourites.end()));
    if (rows.empty()) {
        state_->searchState = 3;
    } else {
        state_->searchState = 0;
        showResults(rows);
    }
    // Code 17 is posted whether or not rows were found.
    Post(panel_, 17);
}

void OnlineSearch::searchFailed(int ticket)
{
    const std::lock_guard guard(lock_);
    // The running_ check skips a ticket that forgetSearches or forgetTicket has already removed.
    if (ticket == counter_ && running_.count(ticket) && state_ && state_->panelMode == PanelMode::Search)
        state_->searchState = 2;
}

bool OnlineSearch::currentSearchFinished() const
{
    const std::lock_guard guard(lock_);
    const auto it = running_.find(counter_);
    // A ticket that is absent, for example after forgetSearches or once showReply has run, counts
    // as finished.
    return it == running_.end() || !it->second;
}

void OnlineSearch::forgetSearches()
{
    const std::lock_guard guard(lock_);
    running_.clear();
}

int OnlineSearch::currentTicket() const
{
    const std::lock_guard guard(lock_);
    return counter_;
}

void OnlineSearch::forgetTicket(int ticket)
{
    const std::lock_guard guard(lock_);
    running_.erase(ticket);
}

void OnlineSearch::clearDisplayed()
{
    rows_.clear();
    paintedRows_.clear();
    if (list_)
        list_->setRowCount(0);
    view_.showControl(kSearchResultList, false);
}

void OnlineSearch::showResults(const std::vector<SearchRow>& rows)
{
    rows_ = rows;
    paintedRows_.clear();
    if (list_)
        list_->setRowCount(static_cast<int>(rows_.size()));
    view_.showControl(kSearchResultList, true);
}

int OnlineSearch::rowCount() const
{
    return static_cast<int>(rows_.size());
}

SearchRow OnlineSearch::row(int index) const
{
    return validRow(index) ? rows_[static_cast<size_t>(index)] : SearchRow{};
}

void OnlineSearch::setRowState(int index, int state)
{
    if (validRow(index))
        rows_[static_cast<size_t>(index)].state = state;
}

void OnlineSearch::setAutoDownload(int index, bool on)
{
    if (validRow(index))
        rows_[static_cast<size_t>(index)].autoDownload = on;
}

void OnlineSearch::redrawRow(int index)
{
    if (list_ && validRow(index))
        list_->redrawRow(index);
}

void OnlineSearch::markCollected(const QString& path)
{
    collected_.insert(path);
}

bool OnlineSearch::isCollected(const QString& path) const
{
    return collected_.contains(path);
}

bool OnlineSearch::isQueued(int index) const
{
    return validRow(index) && downloads_.isQueued(blockFileOf(rows_[static_cast<size_t>(index)]));
}

bool OnlineSearch::enqueueBlockDownload(int index)
{
    if (!validRow(index))
        return false;
    SearchRow& row = rows_[static_cast<size_t>(index)];
    // Rows with no local path or no URL, or a file the queue refuses, stay in their current state
    // and nothing is queued.
    if (row.localPath.isEmpty() || row.downloadUrl.isEmpty() || !EnqueueBlockDownload(downloads_, blockFileOf(row)))
        return false;
    row.state = 2;
    row.progress = 0;
    return true;
}

void OnlineSearch::dropPendingDownloads()
{
    downloads_.dropWaiting();
}

void OnlineSearch::downloadProgress(int ticket, std::int64_t bytes)
{
    const std::optional<int> index = rowOfDownload(ticket);
    if (!index)
        return;
    SearchRow& row = rows_[static_cast<size_t>(*index)];
    // Auto-download rows get no progress drawing, and a size of zero or less would make the
    // division below invalid.
    if (row.autoDownload || row.size <= 0 || !listVisible())
        return;
    // Example: size 1000 and 50 bytes give 5%, which is raised to 8; 2000 bytes give 200%, which
    // is capped at 100.
    const int percent = static_cast<int>(std::clamp<std::int64_t>(bytes * 100 / row.size, kLeastProgress, 100));
    // Redrawing only on a gain of at least two points avoids redrawing on every chunk. From 8, a
    // percentage of 9 is skipped and 10 is drawn.
    if (percent > row.progress + 1) {
        row.progress = percent;
        redrawRow(*index);
    }
}

void OnlineSearch::rememberPaintedRow(int index)
{
    // Paint can report the same row several times between flushes, so each index is stored only
    // once.
    if (std::find(paintedRows_.begin(), paintedRows_.end(), index) == paintedRows_.end())
        paintedRows_.push_back(index);
}

void OnlineSearch::autoDownloadPaintedRows()
{
    // Sorting queues the visible rows from the top of the list down.
    std::sort(paintedRows_.begin(), paintedRows_.end());
    bool queued = false;
    for (const int index : paintedRows_) {
        if (!validRow(index) || !list_ || !list_->isRowVisible(index))
            continue;
        const SearchRow& row = rows_[static_cast<size_t>(index)];
        // Only rows still in state 5 are queued, so a row that is queued, failed or already on
        // disk is not fetched again.
        if (row.autoDownload && row.state == 5 && enqueueBlockDownload(index)) {
            redrawRow(index);
            queued = true;
        }
    }
    paintedRows_.clear();
    // One code 15 starts the queue once for the whole batch.
    if (queued)
        Post(panel_, 15);
}

void OnlineSearch::rowAction(int code, std::int64_t lParam)
{
    // The lParam carries either a row index or a download or search ticket, all of which fit in 32
    // bits.
    const int value = static_cast<std::int32_t>(lParam);
    switch (code) {
    case 9:
        if (list_ && validRow(value))
            list_->refreshPreview(value);
        break;
    case 12:
    case 13:
        downloadEnded(value, code == 12);
        break;
    case 14:
        clearFailure(value);
        break;
    case 15:
        downloads_.startQueued();
        break;
    case 16:
        showReply(value);
        break;
    case 20:
        searchFailed(value);
        break;
    default:
        break;
    }
}

void OnlineSearch::downloadEnded(int id, bool good)
{
    // The row is looked up through activeDownload before finish(id) is called, while the download
    // is still listed as active.
    const std::optional<int> index = rowOfDownload(id);
    downloads_.finish(id);
    if (index) {
        SearchRow& row = rows_[static_cast<size_t>(*index)];
        if (good) {
            row.state = 4;
            if (listVisible() && list_)
                list_->refreshPreview(*index);
        } else if (!row.autoDownload) {
            row.state = 3;
            redrawRow(*index);
            // Keeps the failure visible for three seconds on a separate thread, then asks the
            // panel thread to clear it with code 14. waitForWorkers therefore may have to wait out
            // this sleep.
            startThread([this, at = *index] {
                std::this_thread::sleep_for(kFailureShownFor);
                Post(panel_, 14, at);
            });
        } else {
            // Clearing autoDownload stops autoDownloadPaintedRows from queuing this row again at
            // every paint after a failed automatic fetch.
            row.state = 5;
            row.autoDownload = false;
            redrawRow(*index);
        }
    }
    // Each finished download starts the next queued one, if any remain.
    if (downloads_.queuedCount() > 0)
        Post(panel_, 15);
}

void OnlineSearch::clearFailure(int index)
{
    // The rows may belong to a newer search by now.
    if (!validRow(index) || rows_[static_cast<size_t>(index)].state != 3)
        return;
    rows_[static_cast<size_t>(index)].state = 5;
    redrawRow(index);
}

std::optional<int> OnlineSearch::rowOfDownload(int id) const
{
    const std::optional<BlockFile> file = downloads_.activeDownload(id);
    if (!file)
        return std::nullopt;
    for (size_t i = 0; i < rows_.size(); ++i) {
        // If several rows name the same file, the first row in the list is the one updated.
        if (blockFileOf(rows_[i]) == *file)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

BlockFile OnlineSearch::blockFileOf(const SearchRow& row) const
{
    return {row.name, row.className, row.downloadUrl, row.localPath};
}

bool OnlineSearch::validRow(int index) const
{
    return index >= 0 && index < static_cast<int>(rows_.size());
}

bool OnlineSearch::listVisible() const
{
    return view_.isControlVisible(kSearchResultList);
}

void OnlineSearch::startThread(std::function<void()> job)
{
    // Finished workers are joined and removed before adding a new one, so workers_ only grows with
    // threads that are still running.
    std::erase_if(workers_, [](Worker& worker) {
        if (!*worker.done)
            return false;
        worker.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The done flag is shared so the reaping loop can read it without touching the thread. It is
    // set only after the job returns.
    workers_.push_back({std::thread([job = std::move(job), done] {
                            job();
                            *done = true;
                        }),
                        done});
}

void OnlineSearch::waitForWorkers()
{
    for (Worker& worker : workers_)
        worker.thread.join();
    workers_.clear();
    // Search and failure-timer threads are joined first because they may post download work; then
    // the download workers are joined.
    downloads_.waitForWorkers();
}

} // namespace blockdock
