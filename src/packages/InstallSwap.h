#pragma once
// Where a package install puts things on its way, and how it commits them. A package is unpacked
// into the private staging folder ".staging" of the library root, never into the root itself.
// Only the library's own folder is taken from there, by renames alone:
//   1. the installed N, if any, becomes the swap folder N + "_tempDel";
//   2. the staged N becomes N;
//   3. the swap folder becomes N + "_tempDel.done": the commit point;
// and after the version is written the ".done" folder is deleted. Hence, whatever moment an
// install stops at: a staging folder holds nothing anyone needs; a swap folder holds the last
// complete library, and whatever sits at N beside it is the install that did not commit; a
// ".done" folder is an old copy that is no longer wanted.

#include <QString>

namespace blockdock {

class MessagePump;

QString LibraryFolderPath(const QString& libraryRoot, const QString& library);
QString StagingFolderPath(const QString& libraryRoot);

// Deletes the staging folder with whatever it holds.
void DiscardStaging(const QString& libraryRoot);

// Before an install of library, and at start-up: brings back the swapped library of an install
// that did not commit, and clears the install's other names of anything left there. Nothing
// happens for a name that is no library name (IsLibraryName).
void RestoreSwappedLibrary(const QString& libraryRoot, const QString& library);

// Steps 1 to 3 with the staged folder of library, each rename checked. False, with the
// installed library in place as it was, when the staged folder is missing or a rename fails.
[[nodiscard]] bool CommitStagedLibrary(const QString& libraryRoot, const QString& library);

// The install of a downloaded package: when the file system holding the root has room for the
// unpacked size the archive declares plus 64 MiB, unpacks package into the staging folder
// (reporting to progress as ExtractZip does) and commits its folder library; whatever else the
// package held goes with the staging folder. False, with the installed library as it was, when
// there is no room, the archive cannot be read, an entry fails, or the commit fails.
[[nodiscard]] bool UnpackAndCommit(const QString& package, const QString& libraryRoot, const QString& library,
                                   MessagePump* progress);

// After the version of a committed install was written: the previous copy goes.
void FinishCommittedLibrary(const QString& libraryRoot, const QString& library);

// At start-up, before the libraries are scanned (a scan would create an empty folder in place of a
// library whose folder is swapped out): discards the staging folder, restores every swapped
// library and deletes what committed installs left behind.
void RestoreInterruptedInstalls(const QString& libraryRoot);

} // namespace blockdock
