#include "TestHooks.h"

#include "PanelController.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "hostlink/HostLink.h"

namespace blockdock {

bool RunTestHook(const Message& message, PanelController& controller, const PanelView& view, HostLink* link)
{
    if (message.id != UM_TEST_HOOK)
        return false;
    if (message.wParam == 1) {
        controller.hostRequests().requestSignIn();
    } else if (message.wParam == 2 && link) {
        const PanelState& state = controller.state();
        const QString report = QStringLiteral("%1|%2|%3|%4|%5|%6")
                                   .arg(state.userId)
                                   .arg(state.usertoken)
                                   .arg(view.isPanelVisible() ? 1 : 0)
                                   .arg(state.currentTab)
                                   .arg(view.isControlVisible(kDownloadLibraryButton) ? 1 : 0)
                                   .arg(view.searchText());
        (void)link->sendCopyData(static_cast<WindowHandle>(message.lParam), kTestReportCode, report);
    }
    return true;
}

} // namespace blockdock
