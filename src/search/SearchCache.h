#pragma once
// The search cache under the library root: "search/<class>/<sub-class>/<file>" and the class
// versions in "search/ver.ini". Every name in these paths comes from the server.

#include "LibraryReplies.h"

#include <QString>

#include <optional>
#include <vector>

namespace blockdock {

// A server name that may become one folder or file below "search": a safe path component that is
// neither the versions file nor a dot-name (the program's private folders).
bool IsCacheName(const QString& name);

QString SearchCacheFolder(const QString& libraryRoot);

// Where a server result's file is cached; none when a name may not reach the disk.
std::optional<QString> SearchCachePath(const QString& libraryRoot, const QString& className, const QString& subClassName,
                                       const QString& fileName);

// Where the file lies in an installed library; none when a name may not reach the disk.
std::optional<QString> InstalledBlockPath(const QString& libraryRoot, const QString& className, const QString& subClassName,
                                          const QString& fileName);

// For every version above the stored one (absent: -1): deletes that class's cache folder and
// stores the new version. Keys that are not cache names delete and store nothing.
void ApplyClassVersions(const QString& libraryRoot, const std::vector<SearchClassVersion>& versions);

} // namespace blockdock
