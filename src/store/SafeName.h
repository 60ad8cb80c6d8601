#pragma once
// Names from outside (the server, the host, stored lists) that become one component of a path.

#include <QString>

namespace blockdock {

// False for empty text, "." and "..", and names holding a separator ("/" or "\") or NUL: such a
// name must not reach the file system.
bool IsSafePathComponent(const QString& name);

// Names the library root uses for itself, which a library must never take: its files
// ("Show.xml", "version.ini", ...), the folders "search", "ad" and "我的收藏", the favourites
// folders "<digits>_收藏", the install's swap names (ending in "_tempDel" or "_tempDel.done") and
// every name starting with "." (private working folders).
bool IsReservedLibraryName(const QString& name);

// A name that may be shown, scanned and installed as a library folder: safe and not reserved.
bool IsLibraryName(const QString& name);

} // namespace blockdock
