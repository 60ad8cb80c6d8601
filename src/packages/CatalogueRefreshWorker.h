#pragma once

#include <QString>

namespace blockdock {

class TimerService;

// The panel timer that re-reads the stored catalogue.
inline constexpr int kTimerCatalogueReload = 1004;

// One refresh, run on its own thread: requests the catalogue through the back-end rotation,
// stores the reply when it parses, and in every case arms the panel's timer 1004 with 100 ms.
// It touches no panel state; arming the timer is its only effect on the panel.
void CatalogueRefreshWorker(TimerService& panelTimers, const QString& libraryRoot) noexcept;

} // namespace blockdock
