#include "CatalogueRefreshWorker.h"

#include "LibraryCatalogue.h"
#include "LibraryEndpoints.h"
#include "TimerService.h"

namespace blockdock {

void CatalogueRefreshWorker(TimerService& panelTimers, const QString& libraryRoot) noexcept
{
    const ServerReply reply = FetchCatalogue();
    // A failed request counts as an empty reply, which does not parse.
    if (reply.ok)
        (void)StoreCatalogueReply(reply.text, libraryRoot);
    panelTimers.start(kTimerCatalogueReload, 100);
}

} // namespace blockdock
