#pragma once
// The server's library catalogue as the panel controller fetches it. The packages subsystem
// implements it.

#include <QString>

namespace blockdock {

class CatalogueService {
public:
    virtual ~CatalogueService() = default;

    // Starts the refresh worker; it arms the panel's timer 1004 once it stored a new catalogue.
    virtual void startRefresh() = 0;
    // The catalogue reply, fetched while the caller waits; empty on failure.
    virtual QString fetchCatalogue() = 0;
};

} // namespace blockdock
