#pragma once
// The per-user folder for the host link's sockets and the single-instance lock.

#include <QString>

#include <optional>

namespace blockdock {

// $XDG_RUNTIME_DIR/blockdock, else /tmp/blockdock-UID. Created with mode 0700 when missing.
// Refused (nullopt) when it is not a real folder, another user owns it, or others can reach it
// and its mode cannot be narrowed.
std::optional<QString> UserRuntimeDirectory();

} // namespace blockdock
