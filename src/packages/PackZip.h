#pragma once
// Packing a folder tree into a zip package, the form the server reads for migrated favourites.

#include <QString>

namespace blockdock {

// Writes a new archive at zipPath, replacing any file there, holding the contents of folderPath
// but not the folder itself: the entry of an item is the folder's name + "//" + the item's path
// with "//" between levels, and a sub-folder also gets its own entry ending in "/". Items come in
// the order the file system lists them; symbolic links and special files are left out. Names are
// GBK (UTF-8, flagged, when GBK lacks a character); entries are deflated at the default level,
// undated.
// False when an item could not be read whole (its entry then holds the bytes read), and when the
// archive could not be written, in which case no file is left at zipPath.
// Files are deflated by `threads` threads side by side (0: one per usable core) and written in
// order by the calling thread.
[[nodiscard]] bool PackZip(const QString& folderPath, const QString& zipPath, unsigned threads = 0);

} // namespace blockdock
