#pragma once
// Where an archive entry lands under the destination folder. Entry names are hostile input: this
// is the one place that decides whether a name may reach the file system.

#include <QString>

namespace blockdock {

struct ZipEntryTarget {
    enum class Kind { Refused, Folder, File };
    Kind kind = Kind::Refused;
    QString path;  // destDir + "/" + the entry's components; empty when refused
};

// Both "/" and "\" separate components, and empty and "." components drop out, so "a//b" and
// "a\b" name a/b. Refused: an empty name, an absolute name (leading separator, drive letter and
// colon), a ".." component anywhere, a NUL, or nothing left after dropping. A name ending in a
// separator is a folder. The result is always strictly inside destDir.
ZipEntryTarget ResolveZipEntry(const QString& destDir, const QString& name);

} // namespace blockdock
