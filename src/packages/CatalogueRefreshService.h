#pragma once
// The catalogue as the panel controller reaches it: the refresh worker, started on its own
// thread, and the fetch the panel waits for when it has no stored catalogue.

#include "CatalogueService.h"

#include <QString>

#include <thread>
#include <vector>

namespace blockdock {

class TimerService;

class CatalogueRefreshService final : public CatalogueService {
public:
    // panelTimers: the panel's timers, which each worker arms (1004) when it ends.
    CatalogueRefreshService(TimerService& panelTimers, QString libraryRoot);
    // Waits for running workers, so none outlives the timers it arms.
    ~CatalogueRefreshService() override;
    CatalogueRefreshService(const CatalogueRefreshService&) = delete;
    CatalogueRefreshService& operator=(const CatalogueRefreshService&) = delete;

    void startRefresh() override;
    QString fetchCatalogue() override;

    void waitForWorkers();

private:
    TimerService& panelTimers_;
    QString libraryRoot_;
    std::vector<std::thread> workers_;
};

} // namespace blockdock
