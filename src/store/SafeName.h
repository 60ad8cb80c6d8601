#pragma once
// Names from outside (the server, the host, stored lists) that become one component of a path.

#include <QString>

namespace blockdock {

// False for empty text, "." and "..", and names holding a separator ("/" or "\") or NUL: such a
// name must not reach the file system.
bool IsSafePathComponent(const QString& name);

} // namespace blockdock
