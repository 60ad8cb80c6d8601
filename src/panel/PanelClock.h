#pragma once
// Time as the panel logic sees it, so tests can drive it: a monotonic clock for the spacing of
// commands, the local hour and a random source for the catalogue refresh, and the short pauses
// the panel thread takes.

#include <cstdint>
#include <random>

namespace blockdock {

class PanelClock {
public:
    virtual ~PanelClock() = default;
    virtual std::int64_t nowMs() const = 0;
    virtual int localHour() const = 0;  // 0 to 23
    virtual int randomBelow100() = 0;
    // Blocks the panel thread.
    virtual void pause(int ms) = 0;
};

class SystemPanelClock final : public PanelClock {
public:
    std::int64_t nowMs() const override;
    int localHour() const override;
    int randomBelow100() override;
    void pause(int ms) override;

private:
    std::mt19937 random_{std::random_device{}()};
};

} // namespace blockdock
