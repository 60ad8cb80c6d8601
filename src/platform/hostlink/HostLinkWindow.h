#pragma once
// A window that other processes of this user can reach over the host link.

#include "Message.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace blockdock {

// Called on the link's own threads, one thread per connection: the frames of one connection are
// handled in order, one at a time; frames of different connections may be handled at once.
struct HostLinkHandlers {
    // The result goes back to the sender. Without a handler the answer is false.
    std::function<bool(WindowHandle sender, std::uint32_t code, const QString& text)> copyData;
    std::function<void(const Message&)> posted;
    // "Set this window's text".
    std::function<void(const QString& text)> textSet;
};

class HostLinkWindow {
public:
    // Listens in runtimeDir under a fresh handle; with an alias, also registers that alias, which
    // fails while another live window holds it. nullptr on failure.
    [[nodiscard]] static std::unique_ptr<HostLinkWindow> open(const QString& runtimeDir, HostLinkHandlers handlers,
                                                              const QString& alias = {});
    // Unregisters at once, then waits for running handlers to return.
    ~HostLinkWindow();
    HostLinkWindow(const HostLinkWindow&) = delete;
    HostLinkWindow& operator=(const HostLinkWindow&) = delete;

    WindowHandle handle() const;

private:
    struct State;
    explicit HostLinkWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace blockdock
