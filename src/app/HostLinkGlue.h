#pragma once
// Connects the panel's window to the host link: the host's posted messages go to the panel's
// message pump, its copy-data messages run on the panel thread and return their result.

#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include <QString>

#include <atomic>
#include <memory>

namespace blockdock {

class PanelController;
class QtMessagePump;

class HostLinkGlue {
public:
    HostLinkGlue(const QString& runtimeDir, QtMessagePump& pump, PanelController& controller);
    // Copy-data still waiting for the panel thread is answered false, so closing never waits
    // on a panel thread that has stopped handling messages.
    ~HostLinkGlue();

    // The panel window's handle on the link, sent to the host with every request.
    WindowHandle windowHandle() const;
    HostLink* link() { return link_.get(); }

private:
    bool runCopyData(std::uint32_t code, const QString& text);

    QtMessagePump& pump_;
    PanelController& controller_;
    std::atomic<bool> closing_{false};
    std::unique_ptr<HostLinkWindow> window_;
    std::unique_ptr<HostLink> link_;
};

} // namespace blockdock
