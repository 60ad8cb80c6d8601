#pragma once
// Two hooks for the end-to-end tests, built only into the test panel (blockdock-test-panel).
// Nothing in the panel asks the host for a sign-in before the favourites exist, and nothing shows
// the user identity the host handed over; the tests reach both through one posted message:
//   UM_TEST_HOOK, wParam 1: run the sign-in wait (host request 12);
//   UM_TEST_HOOK, wParam 2, lParam a window: send that window copy-data kTestReportCode with
//   "userId|usertoken|visible|current tab|download button visible|searching|tabs rebuild due|search text"
//   (flags 1 or 0). A rebuild that is due reselects the library and ends a search begun before it.

#include "Message.h"

namespace blockdock {

class HostLink;
class PanelController;
class PanelView;
class TimerService;

inline constexpr std::uint32_t UM_TEST_HOOK = WM_USER + 4000;
inline constexpr std::uint32_t kTestReportCode = 4000;

// True when the message was a test hook.
bool RunTestHook(const Message& message, PanelController& controller, const PanelView& view, const TimerService& timers, HostLink* link);

} // namespace blockdock
