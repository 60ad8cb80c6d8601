/*
 * Handles the end-to-end tests' posted UM_TEST_HOOK message inside the test panel: wParam 1 starts
 * the sign-in wait through the controller's host requests, and wParam 2 sends a state report as
 * copy-data to the window given in lParam. Any other message is left to the caller by returning
 * false.
 */
#include "TestHooks.h"

#include "PanelController.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "TimerService.h"
#include "hostlink/HostLink.h"

namespace blockdock {

bool RunTestHook(const Message& message, PanelController& controller, const PanelView& view, const TimerService& timers, HostLink* link)
{
    if (message.id != UM_TEST_HOOK)
        return false;
    // Any other wParam, or wParam 2 without a link, does nothing but still counts as a hook.
    if (message.wParam == 1) {
        controller.hostRequests().requestSignIn();
    } else if (message.wParam == 2 && link) {
        const PanelState& state = controller.state();
        // The search text comes last, so bars inside it only follow the seventh separator.
        const QString report = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                                   .arg(state.userId)
                                   .arg(state.usertoken)
                                   .arg(view.isPanelVisible() ? 1 : 0)
                                   .arg(state.currentTab)
                                   .arg(view.isControlVisible(kDownloadLibraryButton) ? 1 : 0)
                                   .arg(state.panelMode == PanelMode::Search ? 1 : 0)
                                   .arg(timers.isActive(kTimerRebuildTabs) ? 1 : 0)
                                   .arg(view.searchText());
        (void)link->sendCopyData(static_cast<WindowHandle>(message.lParam), kTestReportCode, report);
    }
    return true;
}

} // namespace blockdock
