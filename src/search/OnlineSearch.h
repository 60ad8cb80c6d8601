#pragma once
// The online search as the panel controller uses it: one worker thread per search, the rows the
// result list shows, and the downloads of their files. The displayed rows, the collected paths
// and the download queue are the panel thread's. The search counter, the running searches and
// the newest search's finished reply are shared with the workers under the search lock.

#include "BlockDownloads.h"
#include "SearchService.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace blockdock {

class MessagePump;
class PanelView;
class SearchListView;
struct PanelState;

class OnlineSearch final : public SearchService {
public:
    // panel: the queue workers report to. libraryRoot: empty when not set.
    OnlineSearch(MessagePump& panel, PanelView& view, QString libraryRoot);
    // Waits for the workers, so none outlives the queue it posts to.
    ~OnlineSearch() override;
    OnlineSearch(const OnlineSearch&) = delete;
    OnlineSearch& operator=(const OnlineSearch&) = delete;

    // The state whose searchState and tree the results go with. Set once the controller exists.
    void watch(PanelState& state);
    // The list that shows the rows; set once the window exists.
    void setList(SearchListView* list);

    void startOnlineSearch(const QString& text) override;
    bool currentSearchFinished() const override;
    void forgetSearches() override;
    int currentTicket() const override;
    void forgetTicket(int ticket) override;

    void clearDisplayed() override;
    void showResults(const std::vector<SearchRow>& rows) override;
    int rowCount() const override;
    SearchRow row(int index) const override;
    void setRowState(int index, int state) override;
    void setAutoDownload(int index, bool on) override;
    void redrawRow(int index) override;
    void markCollected(const QString& path) override;
    bool isCollected(const QString& path) const override;

    bool isQueued(int index) const override;
    bool enqueueBlockDownload(int index) override;
    void dropPendingDownloads() override;
    void downloadProgress(int ticket, std::int64_t bytes) override;
    void rememberPaintedRow(int index) override;
    void autoDownloadPaintedRows() override;

    void rowAction(int code, std::int64_t lParam) override;

    // Joins every worker; for tests and the end of the run.
    void waitForWorkers();

private:
    struct Reply {
        int ticket = 0;
        std::vector<SearchRow> rows;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void runWorker(int ticket, const QString& text) noexcept;
    void startThread(std::function<void()> job);
    // Codes 16 and 20 of the newest search, on the panel thread.
    void showReply(int ticket);
    void searchFailed(int ticket);
    void downloadEnded(int id, bool good);
    void clearFailure(int index);
    std::optional<int> rowOfDownload(int id) const;
    BlockFile blockFileOf(const SearchRow& row) const;
    bool validRow(int index) const;
    bool listVisible() const;

    MessagePump& panel_;
    PanelView& view_;
    QString libraryRoot_;
    PanelState* state_ = nullptr;
    SearchListView* list_ = nullptr;

    std::vector<SearchRow> rows_;
    QSet<QString> collected_;
    std::vector<int> paintedRows_;
    BlockDownloads downloads_;

    mutable std::mutex lock_;  // the search lock
    int counter_ = 0;
    std::map<int, bool> running_;
    std::optional<Reply> reply_;
    // Keeps two searches from rewriting the versions file at once.
    std::mutex cacheLock_;

    std::vector<Worker> workers_;
};

} // namespace blockdock
