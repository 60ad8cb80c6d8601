#pragma once
// Stand-ins for subsystems that do not exist yet. Each one does nothing and answers "no":
// searches never start.

#include "SearchService.h"

namespace blockdock {

class MissingSearch final : public SearchService {
public:
    void startOnlineSearch(const QString&) override {}
    bool currentSearchFinished() const override { return false; }
    void forgetSearches() override {}
    int currentTicket() const override { return 0; }
    void forgetTicket(int) override {}
    void clearDisplayed() override {}
    void showResults(const std::vector<SearchRow>&) override {}
    int rowCount() const override { return 0; }
    SearchRow row(int) const override { return {}; }
    void setRowState(int, int) override {}
    void setAutoDownload(int, bool) override {}
    void redrawRow(int) override {}
    void markCollected(const QString&) override {}
    bool isCollected(const QString&) const override { return false; }
    bool isQueued(int) const override { return false; }
    bool enqueueBlockDownload(int) override { return false; }
    void dropPendingDownloads() override {}
    void downloadProgress(int, std::int64_t) override {}
    void rememberPaintedRow(int) override {}
    void autoDownloadPaintedRows() override {}
    void rowAction(int, std::int64_t) override {}
};

} // namespace blockdock
