#pragma once
// The panel's way to the host: the sending side of the host link, seen from the panel window.

#include "Message.h"

#include <QString>

namespace blockdock {

class HostChannel {
public:
    virtual ~HostChannel() = default;

    // The panel's own top-level window, sent to the host with every request.
    virtual WindowHandle self() const = 0;
    virtual bool isWindow(WindowHandle target) = 0;
    // Queued; fails silently for a dead or zero target.
    virtual void post(WindowHandle target, const Message& message) = 0;
    virtual void setWindowText(WindowHandle target, const QString& text) = 0;
};

} // namespace blockdock
