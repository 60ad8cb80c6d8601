#pragma once

#include <QString>

namespace blockdock {

class TimerService;

// Panel timers of the catalogue hand-over.
inline constexpr int kTimerCatalogueReload = 1004;   // once, 100 ms: re-read the stored catalogue
inline constexpr int kTimerCatalogueRefresh = 1005;  // 3,600,000 ms: the delayed refresh

// One refresh, run on its own thread: requests the catalogue through the back-end rotation,
// stores the reply when it parses, and in every case arms the panel's timer 1004 with 100 ms.
// It touches no panel state; arming the timer is its only effect on the panel.
void CatalogueRefreshWorker(TimerService& panelTimers, const QString& libraryRoot) noexcept;

} // namespace blockdock
