#pragma once
// The user's cloud favourites as the panel knows them: folders keyed by the server's id, each with
// its blocks in the server's order. Panel thread only.

#include <QString>

#include <map>
#include <vector>

namespace blockdock {

struct FavouriteFolder {
    QString favoritesId;
    QString name;  // also the local sub-folder's name
    QString path;  // the user's favourites folder + "/" + name
};

struct FavouriteBlock {
    QString dwgId;
    QString fileName;  // ".dwg" included
    QString dwgUrl;
    QString dwgInfo;   // kept, never used
    QString localPath; // the folder's path + "/" + fileName
};

class FavouritesIndex {
public:
    struct Entry {
        FavouriteFolder folder;
        std::vector<FavouriteBlock> blocks;
    };

    bool empty() const { return entries_.empty(); }
    bool contains(const QString& favoritesId) const { return entries_.count(favoritesId) != 0; }
    // A folder whose id is present already keeps its name and path and loses its blocks.
    void addFolder(const FavouriteFolder& folder);
    // Null when no folder has that id.
    std::vector<FavouriteBlock>* blocksOf(const QString& favoritesId);

    // The first folder in id order whose path is folderPath; three empty texts when none.
    FavouriteFolder folderByPath(const QString& folderPath) const;
    // The id of the first folder in id order named folderName; empty when none.
    QString folderIdByName(const QString& folderName) const;
    // The id of the first block named fileName in the first folder named folderName; empty when
    // none.
    QString blockIdByName(const QString& folderName, const QString& fileName) const;
    // The block list of the first folder named folderName; null when none.
    std::vector<FavouriteBlock>* blocksOfFolderNamed(const QString& folderName);
    // Removes the first block named fileName from the first folder named folderName, if any.
    void removeBlockRecord(const QString& folderName, const QString& fileName);
    // The first folder named oldName takes newName and newPath and keeps its id and blocks (whose
    // local paths are only made anew when the folder is opened). False when none has oldName.
    bool renameFolder(const QString& oldName, const QString& newName, const QString& newPath);
    // The URL of the first block named like the path's last component in a folder named like its
    // second-to-last one; empty when none.
    QString blockUrlByPath(const QString& blockPath) const;

    // In id order, compared code unit by code unit.
    const std::map<QString, Entry>& entries() const { return entries_; }

private:
    std::map<QString, Entry> entries_;
};

} // namespace blockdock
