/*
 * Bridges the host link window to the panel thread. Posted messages go straight into the pump,
 * while copy-data calls are queued onto the pump's thread and their caller blocks until an answer
 * arrives or the glue closes. Without a runtime folder or a window, link_ stays null and every
 * sending method does nothing.
 */
#include "HostLinkGlue.h"

#include "QtMessagePump.h"
#include "Trace.h"

#include <chrono>
#include <future>

namespace blockdock {

HostLinkGlue::HostLinkGlue(const std::optional<QString>& runtimeDir, QtMessagePump& pump) : pump_(pump)
{
    if (!runtimeDir) {
        qCWarning(lcBlockdock) << "no runtime folder: running without the host link";
        return;
    }
    HostLinkHandlers handlers;
    handlers.posted = [&pump](const Message& message) { pump.post(message); };
    handlers.copyData = [this](WindowHandle, std::uint32_t code, const QString& text) { return runCopyData(code, text); };
    window_ = HostLinkWindow::open(*runtimeDir, std::move(handlers), QStringLiteral("panel"));
    if (!window_) {
        qCWarning(lcBlockdock) << "cannot open the panel's host link window";
        return;
    }
    link_ = std::make_unique<HostLink>(*runtimeDir, window_->handle());
}

HostLinkGlue::~HostLinkGlue()
{
    close();
}

void HostLinkGlue::close()
{
    closing_ = true;
    // closing_ is set first, so a runCopyData still polling returns false and lets this reset
    // finish.
    window_.reset();  // waits for the link's handlers to return
}

bool HostLinkGlue::runCopyData(std::uint32_t code, const QString& text)
{
    // Through the pump's queue, so it is handled after what the same sender posted before.
    auto result = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = result->get_future();
    QMetaObject::invokeMethod(
        &pump_, [this, result, code, text] { result->set_value(copyData_ ? copyData_(code, text) : false); },
        Qt::QueuedConnection);
    // Polls every 50 ms, so a close is noticed while the panel thread is busy.
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (closing_)
            return false;
    }
    return answer.get();
}

WindowHandle HostLinkGlue::self() const
{
    // 0 when the window could not be opened.
    return window_ ? window_->handle() : 0;
}

bool HostLinkGlue::isWindow(WindowHandle target)
{
    return link_ && target != 0 && link_->isWindow(target);
}

void HostLinkGlue::post(WindowHandle target, const Message& message)
{
    if (link_ && target != 0)
        link_->post(target, message);
}

void HostLinkGlue::setWindowText(WindowHandle target, const QString& text)
{
    if (link_ && target != 0)
        link_->setWindowText(target, text);
}

} // namespace blockdock
