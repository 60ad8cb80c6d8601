#pragma once
// Folder listings as the library tree is built from them, and the folder helpers of the
// favourites code.

#include <QString>
#include <QStringList>

namespace blockdock {

// Full paths (folder + "/" + name) of the sub-folders, or of the regular files whose name ends in
// ".dwg" in any case, in the file system's order; links are followed. An unreadable folder gives
// an empty list.
QStringList ListFolder(const QString& folder, bool wantFolders);

// Ascending in Chinese pinyin collation. Sort keys are made once per entry; entries that collate
// equal keep their order.
void SortPaths(QStringList& paths);

bool IsExistingFolder(const QString& path);

// True when the folder or any folder below it holds at least one file.
bool FolderHasFiles(const QString& path);

// Deletes everything under path and then path itself. Unlike DeleteTree it leaves read-only files
// (no write permission) alone, and with them the folders that hold them.
void RemoveFolderTree(const QString& path);

} // namespace blockdock
