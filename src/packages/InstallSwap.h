#pragma once
// The library folder swap of a package install. During an install the previous content of library
// N waits in N + "_tempDel" beside it; the install commits by moving that folder out of the way in
// one rename. So whenever a swap folder is found, its install did not commit: the swap folder holds
// the last complete library and whatever sits in N is partial.

#include <QString>

namespace blockdock {

QString LibraryFolderPath(const QString& libraryRoot, const QString& library);
QString SwapFolderPath(const QString& libraryRoot, const QString& library);

// Moves N to the swap folder when N exists. False when N exists and could not be moved.
[[nodiscard]] bool SwapOutLibrary(const QString& libraryRoot, const QString& library);

// After a failed install: deletes N (partial content), then renames the swap folder back if there
// is one.
void DiscardLibraryInstall(const QString& libraryRoot, const QString& library);

// After an interrupted install: DiscardLibraryInstall when a swap folder exists, else nothing.
void RestoreSwappedLibrary(const QString& libraryRoot, const QString& library);

// After a successful install: the swap folder goes, first by a rename so a crash while deleting
// cannot leave half of it to be restored.
void CommitSwappedLibrary(const QString& libraryRoot, const QString& library);

// At start-up, before the libraries are scanned (a scan would create an empty folder in place of a
// library whose folder is swapped out): restores every swapped library and deletes what committed
// installs left behind.
void RestoreInterruptedInstalls(const QString& libraryRoot);

} // namespace blockdock
