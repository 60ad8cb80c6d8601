/*
 * Answers lookups over the index's std::map keyed by favoritesId. Because folder names can repeat
 * across ids, every by-name lookup scans in id order and takes the first matching folder. Blocks
 * are found by a linear search on fileName in server order. Pointers handed out stay valid until
 * their entry is erased, since map nodes do not move.
 */
#include "FavouritesIndex.h"

#include <QStringList>

#include <algorithm>

namespace blockdock {
namespace {

// The first entry in id order whose folder is named folderName; null when none.
template <class Entries>
auto FirstNamed(Entries& entries, const QString& folderName) -> decltype(&entries.begin()->second)
{
    // decltype makes the result const Entry* for a const map and Entry* otherwise, so one helper
    // serves both kinds of lookup.
    for (auto& [id, entry] : entries) {
        if (entry.folder.name == folderName)
            return &entry;
    }
    return nullptr;
}

template <class Blocks>
auto FirstBlockNamed(Blocks& blocks, const QString& fileName)
{
    // Returns the end iterator when no block has that name, so callers compare against end().
    return std::find_if(blocks.begin(), blocks.end(), [&](const FavouriteBlock& block) { return block.fileName == fileName; });
}

} // namespace

void FavouritesIndex::addFolder(const FavouriteFolder& folder)
{
    // try_emplace leaves an existing entry's folder untouched; only its blocks are cleared.
    auto [it, added] = entries_.try_emplace(folder.favoritesId, Entry{folder, {}});
    if (!added)
        it->second.blocks.clear();
}

std::vector<FavouriteBlock>* FavouritesIndex::blocksOf(const QString& favoritesId)
{
    const auto it = entries_.find(favoritesId);
    return it == entries_.end() ? nullptr : &it->second.blocks;
}

FavouriteFolder FavouritesIndex::folderByPath(const QString& folderPath) const
{
    for (const auto& [id, entry] : entries_) {
        if (entry.folder.path == folderPath)
            return entry.folder;
    }
    return {};
}

QString FavouritesIndex::folderIdByName(const QString& folderName) const
{
    const Entry* entry = FirstNamed(entries_, folderName);
    return entry ? entry->folder.favoritesId : QString();
}

std::vector<FavouriteBlock>* FavouritesIndex::blocksOfFolderNamed(const QString& folderName)
{
    Entry* entry = FirstNamed(entries_, folderName);
    return entry ? &entry->blocks : nullptr;
}

QString FavouritesIndex::blockIdByName(const QString& folderName, const QString& fileName) const
{
    const Entry* entry = FirstNamed(entries_, folderName);
    if (!entry)
        return {};
    const auto block = FirstBlockNamed(entry->blocks, fileName);
    return block == entry->blocks.end() ? QString() : block->dwgId;
}

void FavouritesIndex::removeBlockRecord(const QString& folderName, const QString& fileName)
{
    if (Entry* entry = FirstNamed(entries_, folderName)) {
        const auto block = FirstBlockNamed(entry->blocks, fileName);
        if (block != entry->blocks.end())
            entry->blocks.erase(block);
    }
}

bool FavouritesIndex::renameFolder(const QString& oldName, const QString& newName, const QString& newPath)
{
    Entry* entry = FirstNamed(entries_, oldName);
    if (!entry)
        return false;
    entry->folder.name = newName;
    entry->folder.path = newPath;
    return true;
}

QString FavouritesIndex::blockUrlByPath(const QString& blockPath) const
{
    // Example: "/lib/fav/A/x.dwg" gives folder "A" and file "x.dwg". A path without '/' has one
    // part and yields empty.
    const QStringList parts = blockPath.split(u'/');
    if (parts.size() < 2)
        return {};
    const QString& folderName = parts[parts.size() - 2];
    const QString& fileName = parts.back();
    // Unlike the other by-name lookups, the search goes on past a first folder "A" that lacks the
    // block.
    for (const auto& [id, entry] : entries_) {
        if (entry.folder.name != folderName)
            continue;
        for (const FavouriteBlock& block : entry.blocks) {
            if (block.fileName == fileName)
                return block.dwgUrl;
        }
    }
    return {};
}

} // namespace blockdock
