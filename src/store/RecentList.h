#pragma once
// The recently used blocks: the root node's files, newest first, kept in "RecentlyUse.xml" in the
// library root.

#include <QString>

namespace blockdock {

struct LibraryNode;

// The tab that shows the list; nothing is added while it is the current tab.
inline constexpr int kRecentTab = 0;
// Entries written; the list in memory has no limit.
inline constexpr int kMaxSavedRecent = 500;

QString RecentFilePath(const QString& libraryRoot);

// Replaces root's files with the file's Item entries whose path names an existing ".dwg" file,
// in file order, duplicates included. A missing or broken file gives an empty list.
void LoadRecentList(LibraryNode& root);

// Drops the entries of root's files whose path no longer names an existing ".dwg" file, as a load
// from the file would.
void KeepExistingRecent(LibraryNode& root);

// Puts a copy of block (title, path, description) first, unless currentTab is the recently-used
// tab or an entry with that path is listed. True when it was added.
bool AddRecent(LibraryNode& root, int currentTab, const LibraryNode& block);

// The same for a search result, which is added only when its local file is a node of the tree
// (a block of an installed library or of the favourites), with name as title and no description.
bool AddRecentSearchResult(LibraryNode& root, int currentTab, const QString& localPath, const QString& name);

// Writes the newest entries to "RecentlyUse.xml", creating it when it is missing, when root
// exists. The library root is not created for it.
void SaveRecentList(const LibraryNode* root);

} // namespace blockdock
