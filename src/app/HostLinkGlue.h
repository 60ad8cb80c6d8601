#pragma once
// Connects the panel's window to the host link: the host's posted messages go to the panel's
// message pump, its copy-data messages run on the panel thread and return their result, and the
// panel's requests go out through the link's sending side.

#include "HostChannel.h"
#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace blockdock {

class QtMessagePump;

class HostLinkGlue final : public HostChannel {
public:
    using CopyDataHandler = std::function<bool(std::uint32_t code, const QString& text)>;

    // Without a runtime folder there is no link: the panel then has no host.
    HostLinkGlue(const std::optional<QString>& runtimeDir, QtMessagePump& pump);
    ~HostLinkGlue() override;
    // Unregisters the panel's window. Copy-data still waiting for the panel thread is answered
    // false, so closing never waits on a panel thread that has stopped handling messages.
    void close();

    // Runs on the panel thread. Set before the panel's event loop starts.
    void setCopyDataHandler(CopyDataHandler handler) { copyData_ = std::move(handler); }

    // The sending side; null without a link.
    HostLink* link() { return link_.get(); }

    WindowHandle self() const override;
    bool isWindow(WindowHandle target) override;
    void post(WindowHandle target, const Message& message) override;
    void setWindowText(WindowHandle target, const QString& text) override;

private:
    bool runCopyData(std::uint32_t code, const QString& text);

    QtMessagePump& pump_;
    CopyDataHandler copyData_;
    std::atomic<bool> closing_{false};
    std::unique_ptr<HostLinkWindow> window_;
    std::unique_ptr<HostLink> link_;
};

} // namespace blockdock
