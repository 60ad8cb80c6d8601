#pragma once
// The panel's run-time state. It is read and changed only on the panel thread.

#include "Message.h"

#include <QString>

namespace blockdock {

struct PanelState {
    // From the launch record, then the host's messages.
    WindowHandle hostWindow = 0;
    QString hostOperation;
    QString startClass;
    QString startSearch;

    // The signed-in user: -1 signed out, -2 waiting for the host, 1 signed in without a number,
    // 2 and above the user number.
    QString usertoken;
    int userId = -1;
};

} // namespace blockdock
