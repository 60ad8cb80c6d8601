/*
 * Implements CatalogueService by running CatalogueRefreshWorker on a new thread for each refresh
 * and by fetching synchronously on demand. Workers are joined in waitForWorkers and in the
 * destructor.
 */
#include "CatalogueRefreshService.h"

#include "CatalogueRefreshWorker.h"
#include "LibraryEndpoints.h"

namespace blockdock {

CatalogueRefreshService::CatalogueRefreshService(TimerService& panelTimers, QString libraryRoot)
    : panelTimers_(panelTimers), libraryRoot_(std::move(libraryRoot))
{
}

CatalogueRefreshService::~CatalogueRefreshService()
{
    waitForWorkers();
}

void CatalogueRefreshService::startRefresh()
{
    workers_.emplace_back(&CatalogueRefreshWorker, std::ref(panelTimers_), libraryRoot_);
}

QString CatalogueRefreshService::fetchCatalogue()
{
    const ServerReply reply = FetchCatalogue();
    // A failed request yields an empty string, never partial text.
    return reply.ok ? reply.text : QString();
}

void CatalogueRefreshService::waitForWorkers()
{
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

} // namespace blockdock
