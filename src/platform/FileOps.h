#pragma once
// File-system operations on full native paths ("/" separated, no trailing separator).
// Failures are reported only where the result says so.

#include <QString>

namespace blockdock {

// Renames or moves a file or folder; across file systems it copies and then deletes the source.
// False without acting when either path is empty or from does not exist.
bool RenamePath(const QString& from, const QString& to);

// Deletes the folder with everything in it, read-only entries included. Errors are ignored.
void DeleteTree(const QString& path);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool MakeDirs(const QString& path);

} // namespace blockdock
