#pragma once
// The sending side of the host link: reaches windows of this user in the runtime folder.

#include "Frame.h"
#include "Message.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace blockdock {

// Safe to use from any thread. It keeps one connection per target window, so everything one
// HostLink sends to one window arrives in the order it was sent.
class HostLink {
public:
    // self is the sender handle that copy-data carries; 0 when the sender has no window.
    HostLink(QString runtimeDir, WindowHandle self);
    ~HostLink();
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    [[nodiscard]] bool isWindow(WindowHandle target);
    // The live window registered under alias, or 0.
    [[nodiscard]] WindowHandle findWindow(const QString& alias);
    // Queued: returns once the message is handed over, without waiting for the receiver.
    bool post(WindowHandle target, const Message& message);
    // Waits for the receiver's answer; nullopt when the window is dead or the link broke.
    std::optional<bool> sendCopyData(WindowHandle target, std::uint32_t code, const QString& text);
    bool setWindowText(WindowHandle target, const QString& text);

private:
    struct Connection;
    // The target's connection, locked and connected, or nullptr when the window is not alive.
    std::shared_ptr<Connection> connect(WindowHandle target, std::unique_lock<std::mutex>& lock);
    bool write(WindowHandle target, const hostlink::Frame& frame);

    const QString folder_;
    const WindowHandle self_;
    std::mutex mutex_;
    std::map<WindowHandle, std::shared_ptr<Connection>> connections_;
};

} // namespace blockdock
