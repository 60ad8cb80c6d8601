#pragma once
// Collects what the tab widgets post to the panel.

#include "ManualMessagePump.h"

#include <ostream>
#include <vector>

namespace blockdock {

inline bool operator==(const Message& a, const Message& b)
{
    return a.id == b.id && a.wParam == b.wParam && a.lParam == b.lParam;
}

inline void PrintTo(const Message& m, std::ostream* out)
{
    *out << "{WM_USER+" << (m.id - WM_USER) << ", " << m.wParam << ", " << m.lParam << "}";
}

namespace test {

struct PostedMessages {
    PostedMessages()
    {
        pump.setHandler([this](const Message& message) {
            log.push_back(message);
            return 0;
        });
    }

    // Everything posted since the last call.
    std::vector<Message> take()
    {
        pump.drain();
        return std::exchange(log, {});
    }

    ManualMessagePump pump;
    std::vector<Message> log;
};

} // namespace test
} // namespace blockdock
