#pragma once
// Every back end gives up on a server that does not connect, or that stops sending or taking
// bytes, so a dead server never hangs its caller; a long transfer is never cut while bytes flow.

#include <chrono>

namespace blockdock {

inline constexpr std::chrono::seconds kConnectTimeout{20};
inline constexpr std::chrono::seconds kStallTimeout{60};

} // namespace blockdock
