#pragma once
// Where the panel keeps its files: the data root, the library root under it, and the program's
// own folder. All paths are full native paths without a trailing separator.

#include <QString>

namespace blockdock {

class Settings;

// The first call decides the data root and caches it for the life of the process:
// `docDir` when it names an existing file or folder, else the user's Documents folder.
QString GetDataRoot();
// GetDataRoot() + "/Tessellary".
QString GetLibraryRoot();
// The folder of the program file, cached after the first call.
QString GetModuleDirectory();

// The rule GetDataRoot applies, without the cache: docDir when it exists; otherwise documents,
// and docDir is reset to empty in the settings when documents does not exist either.
QString ResolveDataRoot(Settings& settings, const QString& documents);

} // namespace blockdock
