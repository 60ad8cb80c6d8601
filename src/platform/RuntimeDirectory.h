#pragma once
// The per-user folder for the host link's sockets and the single-instance lock.

#include <QString>

#include <optional>

namespace blockdock {

// $XDG_RUNTIME_DIR/blockdock, else /tmp/blockdock-UID, each created with mode 0700 when missing.
// A folder is refused when it cannot be made, is not a real folder, another user owns it, or
// others can reach it and its mode cannot be narrowed; the first is then passed over for the
// second. Nullopt when both are refused.
std::optional<QString> UserRuntimeDirectory();

} // namespace blockdock
