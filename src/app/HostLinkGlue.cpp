#include "HostLinkGlue.h"

#include "PanelController.h"
#include "QtMessagePump.h"
#include "Trace.h"

#include <chrono>
#include <future>

namespace blockdock {

HostLinkGlue::HostLinkGlue(const QString& runtimeDir, QtMessagePump& pump, PanelController& controller)
    : pump_(pump), controller_(controller)
{
    HostLinkHandlers handlers;
    handlers.posted = [&pump](const Message& message) { pump.post(message); };
    handlers.copyData = [this](WindowHandle, std::uint32_t code, const QString& text) { return runCopyData(code, text); };
    window_ = HostLinkWindow::open(runtimeDir, std::move(handlers), QStringLiteral("panel"));
    if (!window_) {
        qCWarning(lcBlockdock) << "cannot open the panel's host link window";
        return;
    }
    link_ = std::make_unique<HostLink>(runtimeDir, window_->handle());
}

HostLinkGlue::~HostLinkGlue()
{
    closing_ = true;
    window_.reset();  // waits for the link's handlers to return
}

bool HostLinkGlue::runCopyData(std::uint32_t code, const QString& text)
{
    // Through the pump's queue, so it is handled after what the same sender posted before.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = result->get_future();
    PanelController& controller = controller_;
    QMetaObject::invokeMethod(
        &pump_, [result, &controller, code, text] { result->set_value(controller.handleCopyData(code, text)); },
        Qt::QueuedConnection);
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (closing_)
            return false;
    }
    return answer.get();
}

WindowHandle HostLinkGlue::windowHandle() const
{
    return window_ ? window_->handle() : 0;
}

} // namespace blockdock
