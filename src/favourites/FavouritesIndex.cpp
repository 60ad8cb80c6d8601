#include "FavouritesIndex.h"

#include <QStringList>

namespace blockdock {

void FavouritesIndex::addFolder(const FavouriteFolder& folder)
{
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

QString FavouritesIndex::blockUrlByPath(const QString& blockPath) const
{
    const QStringList parts = blockPath.split(u'/');
    if (parts.size() < 2)
        return {};
    const QString& folderName = parts[parts.size() - 2];
    const QString& fileName = parts.back();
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
