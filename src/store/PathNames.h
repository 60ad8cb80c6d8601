#pragma once
// The last component of a path, with or without its extension; a block's name from its file name.

#include <QString>

namespace blockdock {

// No separator: the path unchanged. Otherwise the text after the last separator, without its
// extension unless keepExtension is set or the last dot comes before the last separator.
QString FileTitleFromPath(const QString& path, bool keepExtension);

// The text after the last separator; empty when there is none or the only one is the first
// character.
QString FileNameFromPath(const QString& path);

// fileName without a final ".dwg" (any case) when it is longer than four characters: "Chair.DWG"
// names the block "Chair", while ".dwg" alone stays a name.
QString BlockNameFromFileName(const QString& fileName);

} // namespace blockdock
