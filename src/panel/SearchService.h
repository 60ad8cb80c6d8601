#pragma once
// The online search, its displayed result rows and their block downloads, as the panel
// controller uses them. The search subsystem implements it.

#include "LibraryNode.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace blockdock {

struct SearchRow {
    QString name;          // server results: the file name with its extension
    QString className;
    QString subClassName;
    QString localPath;     // empty when the server's names cannot make a path
    // 0, 1 or 4 present (1 also collected), 2 queued, 3 just failed, 5 not downloaded.
    int state = 5;
    bool autoDownload = false;
    QString downloadUrl;   // empty for local matches
    int size = 0;          // bytes, from the server
    int progress = 0;      // download percentage shown in the row
};

// A block of the local tree as a result row in state 0: its display name, its folder's parent
// as class and its folder as sub-class. None for a block whose folder has no parent.
inline std::optional<SearchRow> LocalResultRow(const LibraryNode& block)
{
    const LibraryNode* folder = block.parent;
    if (!folder || !folder->parent)
        return std::nullopt;
    SearchRow row;
    row.name = block.title;
    row.className = folder->parent->title;
    row.subClassName = folder->title;
    row.localPath = block.path;
    row.state = 0;
    return row;
}

class SearchService {
public:
    virtual ~SearchService() = default;

    // Starts the online search worker for text.
    virtual void startOnlineSearch(const QString& text) = 0;
    // True when the newest online search has finished.
    virtual bool currentSearchFinished() const = 0;
    virtual void forgetSearches() = 0;
    virtual int currentTicket() const = 0;
    virtual void forgetTicket(int ticket) = 0;

    // The displayed results, shown in the result list.
    virtual void clearDisplayed() = 0;
    // Fills the list with rows and shows it.
    virtual void showResults(const std::vector<SearchRow>& rows) = 0;
    virtual int rowCount() const = 0;
    virtual SearchRow row(int index) const = 0;
    virtual void setRowState(int index, int state) = 0;
    virtual void setAutoDownload(int index, bool on) = 0;
    virtual void redrawRow(int index) = 0;
    virtual void markCollected(const QString& path) = 0;
    virtual bool isCollected(const QString& path) const = 0;

    // Downloads of result files.
    virtual bool isQueued(int index) const = 0;
    virtual bool enqueueBlockDownload(int index) = 0;
    virtual void dropPendingDownloads() = 0;
    virtual void downloadProgress(int ticket, std::int64_t bytes) = 0;
    virtual void rememberPaintedRow(int index) = 0;
    // Timer 1006: queues the painted rows marked for automatic download, then forgets them.
    virtual void autoDownloadPaintedRows() = 0;

    // UM_PANEL_ACTION codes 9 and 12 to 16, which drive the rows, and 20 (a failed search), which
    // the service sees before the panel falls back to the local search.
    virtual void rowAction(int code, std::int64_t lParam) = 0;
};

} // namespace blockdock
