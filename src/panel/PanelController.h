#pragma once
// The panel's logic: it owns PanelState and handles the host's messages and the panel timers.
// Toolkit-independent; the window reaches it through handleMessage and the host link glue
// through handleCopyData.

#include "Message.h"
#include "PanelState.h"

#include <QString>

#include <cstdint>

namespace blockdock {

class PanelView;
class TimerService;

// Panel timer ids.
inline constexpr int kTimerRepaintRightEdge = 1007;

// Copy-data codes the host sends.
inline constexpr std::uint32_t kCopyDataOperation = 413;
inline constexpr std::uint32_t kCopyDataUserToken = 415;
inline constexpr std::uint32_t kCopyDataUserIdentity = 416;

class PanelController {
public:
    PanelController(PanelView& view, TimerService& timers);

    PanelState& state() { return state_; }
    const PanelState& state() const { return state_; }

    // The copy-data result returned to the host.
    bool handleCopyData(std::uint32_t code, const QString& text);
    // Posted and sent messages of the panel thread.
    std::int64_t handleMessage(const Message& message);
    void handleTimer(int id);
    // The system close of the window: the run ends.
    void handleSystemClose();

private:
    void handleHostCommand(std::uint64_t code, std::int64_t lParam);
    bool isFromHost(std::int64_t lParam) const;

    PanelView& view_;
    TimerService& timers_;
    PanelState state_;
};

} // namespace blockdock
