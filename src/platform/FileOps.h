#pragma once
// File-system operations on full native paths ("/" separated, no trailing separator).
// Failures are reported only where the result says so.

#include <QString>

#include <cstdint>
#include <optional>

namespace blockdock {

// Renames or moves a file or folder; across file systems it copies and then deletes the source.
// Never replaces anything: false, with both paths left as they were, when to exists. False
// without acting when either path is empty or from does not exist.
bool RenamePath(const QString& from, const QString& to);

// Deletes the folder with everything in it, read-only entries included. Errors are ignored.
void DeleteTree(const QString& path);

// Deletes whatever path names: a folder with its content (DeleteTree), or a file or link itself.
// True when nothing is there afterwards.
bool RemovePath(const QString& path);

// Creates the folder and every missing parent. True when the folder exists afterwards.
bool MakeDirs(const QString& path);

// Bytes an unprivileged user may still write on the file system holding path; none when it
// cannot be told.
std::optional<std::uint64_t> AvailableDiskBytes(const QString& path);

} // namespace blockdock
