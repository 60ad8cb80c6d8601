#pragma once
// A window message as the panel and the host exchange them: a number and two parameters.
// Message numbers and codes keep the numeric values the host and the panel agree on.

#include <cstdint>

namespace blockdock {

using WindowHandle = std::uint64_t;

struct Message {
    std::uint32_t id = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_USER = 0x0400;

inline constexpr std::uint32_t UM_REQUEST_DONE = WM_USER + 100;
inline constexpr std::uint32_t UM_HOST_REQUEST = WM_USER + 104;
inline constexpr std::uint32_t UM_THUMBNAIL_READY = WM_USER + 1200;
inline constexpr std::uint32_t UM_PANEL_ACTION = WM_USER + 1500;
inline constexpr std::uint32_t UM_FAVOURITES_EVENT = WM_USER + 1501;
inline constexpr std::uint32_t UM_DOWNLOAD_PROGRESS = WM_USER + 1900;
inline constexpr std::uint32_t UM_HOST_COMMAND = WM_USER + 2020;

} // namespace blockdock
