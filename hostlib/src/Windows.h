#pragma once
// Windows in the user's runtime folder: window N listens on "<folder>/window-N"; the alias NAME
// is a symbolic link "<folder>/alias-NAME" to "window-N".

#include "UniqueFd.h"

#include <cstdint>
#include <optional>
#include <string>

namespace blockdock::host {

using hostlink::UniqueFd;

// Handles are positive and below 2^31: the panel reads the host's with a 32-bit conversion.
inline constexpr std::uint64_t MaxWindowHandle = 0x7fffffff;

// $XDG_RUNTIME_DIR/blockdock when XDG_RUNTIME_DIR is set and not empty, else /tmp/blockdock-UID;
// created 0700, and refused when it is not a real folder of this user that only the user can
// reach (a folder open to others is narrowed first). Nullopt with error set when both are refused.
std::optional<std::string> UserRuntimeFolder(std::string& error);

struct Listener {
    UniqueFd fd;
    std::uint64_t handle = 0;
};
// A listening window under a fresh random handle, non-blocking; nullopt with error set.
std::optional<Listener> OpenWindow(const std::string& folder, std::string& error);
void RemoveWindowFile(const std::string& folder, std::uint64_t handle);

// A connection to a live window of this user, or an empty descriptor. A socket file nobody
// listens on any more is removed on the way.
UniqueFd ConnectToWindow(const std::string& folder, std::uint64_t handle);
// The handle an alias names, whether or not that window still lives.
std::optional<std::uint64_t> ReadAlias(const std::string& folder, const std::string& alias);

bool PeerIsSameUser(int fd);
// A receiver that takes nothing for 10 s counts as hung, so a sender never blocks for ever.
void LimitSendTime(int fd);

} // namespace blockdock::host
