/*
 * Keeps a local mirror of the server's favourites in step with the server's folder and block
 * lists. load fetches the folder list, builds a fresh index and shownFolders_, then wipes or
 * prunes the mirror folders on disk. Only after that does it swap in the new state and hang the
 * favourites node under the tree root. openFolder later fills one folder's blocks and deletes the
 * local files the server no longer lists, while addFolders and renameFolder patch the index
 * between loads. rehang depends on loadedUser_, which only a successful load sets.
 */
#include "FavouritesStore.h"

#include "FavouritesEndpoints.h"
#include "FavouritesReplies.h"
#include "FileOps.h"
#include "FolderScan.h"
#include "LibraryNode.h"
#include "PanelState.h"
#include "SafeName.h"
#include "ServerReply.h"
#include "TabModel.h"

#include <QFile>

#include <algorithm>

namespace blockdock {
namespace {

constexpr int kLoading = 1;
constexpr int kLoadFailed = 3;
constexpr int kReady = -1;

// For example "Door.DWG" passes, while "Door.dxf" does not.
bool IsBlockFileName(const QString& name)
{
    return IsSafePathComponent(name) && name.endsWith(QStringLiteral(".dwg"), Qt::CaseInsensitive);
}

} // namespace

FavouritesStore::FavouritesStore(QString libraryRoot)
    : libraryRoot_(std::move(libraryRoot))
{
}

QString FavouritesStore::userFolder(int userId) const
{
    // For example, root "/lib" and user 42 give "/lib/42" followed by kFavouritesFolderSuffix.
    return libraryRoot_ + u'/' + QString::number(userId) + kFavouritesFolderSuffix;
}

bool FavouritesStore::load(PanelState& state, const StateSink& setState)
{
    setState(kLoading);
    ServerReply reply = PostEmptyForm(FavouritesListUrl(state.usertoken));
    if (!reply.ok) {
        setState(kLoadFailed);
        return false;
    }
    // An empty reply means the user has no folders. A first folder is created and the list is
    // fetched again, then parsed like any other reply.
    if (reply.text == kReplyEmpty) {
        if (!PostEmptyForm(CreateFirstFolderUrl(state.usertoken)).ok) {
            setState(kLoadFailed);
            return false;
        }
        reply = PostEmptyForm(FavouritesListUrl(state.usertoken));
    }
    const std::optional<std::vector<FolderEntry>> folders = ReadFolderList(reply.text);
    // Without a library root there is nowhere to mirror. Nothing has been changed at this point,
    // because index_ is only replaced further down.
    if (!folders || libraryRoot_.isEmpty()) {
        setState(kLoadFailed);
        return false;
    }

    const QString user = userFolder(state.userId);
    FavouritesIndex fresh;
    std::vector<FavouriteFolder> shown;
    for (const FolderEntry& entry : *folders) {
        // A name that cannot be one local folder has no mirror and is not shown.
        if (!IsSafePathComponent(entry.name))
            continue;
        // A folder's path is the user folder plus its name. For example, name "A" gives user +
        // "/A".
        FavouriteFolder folder{entry.id, entry.name, user + u'/' + entry.name};
        // shown keeps every safe folder in the server's order, repeats included, while fresh is
        // the index that will replace index_.
        shown.push_back(folder);
        fresh.addFolder(folder);
    }

    // The first load of a run, or of another user, starts the mirror afresh; later loads drop the
    // folders the server no longer lists.
    if (index_.empty() || loadedUser_ != state.userId) {
        RemoveFolderTree(user);
    } else {
        // The old index_ is compared with the new one before it is replaced, so only folders that
        // vanished from the server lose their mirror.
        for (const auto& [id, entry] : index_.entries()) {
            if (!fresh.contains(id))
                RemoveFolderTree(entry.folder.path);
        }
    }
    (void)MakeDirs(user);
    for (const FavouriteFolder& folder : shown)
        (void)MakeDirs(folder.path);

    // The new state is swapped in only after the disk work. The tree is then rebuilt, and ready is
    // reported last.
    index_ = std::move(fresh);
    shownFolders_ = std::move(shown);
    loadedUser_ = state.userId;
    rehang(state);
    setState(kReady);
    return true;
}

void FavouritesStore::addFolders(const std::vector<FolderEntry>& folders, int userId)
{
    const QString user = userFolder(userId);
    for (const FolderEntry& entry : folders) {
        // Ids that are already indexed are left alone, so their block lists survive. Only new ids
        // with safe names are added.
        if (IsSafePathComponent(entry.name) && !index_.contains(entry.id))
            index_.addFolder({entry.id, entry.name, user + u'/' + entry.name});
    }
}

bool FavouritesStore::renameFolder(const QString& oldName, const QString& newName)
{
    const QString id = index_.folderIdByName(oldName);
    if (id.isEmpty())
        return false;
    const QString oldPath = index_.entries().at(id).folder.path;
    // The new path keeps the old parent: "/lib/u/A" renamed to "B" becomes "/lib/u/B".
    const QString newPath = oldPath.left(oldPath.lastIndexOf(u'/') + 1) + newName;
    for (FavouriteFolder& shown : shownFolders_) {
        // Only entries matching both the id and the old path change, so a repeated id shown under
        // another path keeps its entry.
        if (shown.favoritesId == id && shown.path == oldPath)
            shown = {id, newName, newPath};
    }
    return index_.renameFolder(oldName, newName, newPath);
}

void FavouritesStore::rehang(PanelState& state) const
{
    // loadedUser_ of 0 means no load has succeeded yet, so there is nothing to hang.
    if (!state.root || loadedUser_ == 0)
        return;
    LibraryNode& root = *state.root;
    const QString user = userFolder(loadedUser_);
    // Also the node of a user who signed out: "我的收藏" is never a library's name.
    std::erase_if(root.folders, [](const std::unique_ptr<LibraryNode>& node) { return node->title == kFavouritesText; });
    auto favourites = MakeNode(root.title, kFavouritesText, user, kDirKind);
    for (const FavouriteFolder& folder : shownFolders_) {
        auto node = MakeNode(kFavouritesText, folder.name, folder.path, kDirKind);
        const auto entry = index_.entries().find(folder.favoritesId);
        // Blocks are attached only where the index entry's path matches this shown folder. A
        // repeated id therefore shows its blocks under one folder only.
        if (entry != index_.entries().end() && entry->second.folder.path == folder.path) {
            for (const FavouriteBlock& block : entry->second.blocks)
                AddChildNode(*node, MakeNode(folder.name, block.fileName, block.localPath, kFileKind), false);
        }
        AddChildNode(*favourites, std::move(node), false);
    }
    AddChildNode(root, std::move(favourites), false);
}

bool FavouritesStore::openFolder(PanelState& state, const QString& folderPath)
{
    const FavouriteFolder folder = index_.folderByPath(folderPath);
    std::vector<FavouriteBlock>* known = index_.blocksOf(folder.favoritesId);
    // An unknown path yields an empty id or no block list, and both cases return false.
    if (folder.favoritesId.isEmpty() || !known)
        return false;
    const ServerReply reply = PostEmptyForm(FolderBlocksUrl(state.usertoken, folder.favoritesId));
    // A failed request returns before anything is cleared, so the tree and the index keep their
    // blocks.
    if (!reply.ok)
        return true;
    const std::optional<std::vector<BlockEntry>> entries = ReadBlockList(reply.text);
    if (!entries)
        return false;

    LibraryNode* node = state.root ? FindNodeByPath(*state.root, folder.path) : nullptr;
    // The folder node's files are cleared and refilled in the server's order.
    if (node)
        node->files.clear();
    std::vector<FavouriteBlock> blocks;
    for (const BlockEntry& entry : *entries) {
        // A name that cannot be one local file has no mirror and is not shown.
        if (!IsBlockFileName(entry.filename))
            continue;
        blocks.push_back({entry.id, entry.filename, entry.url, entry.info, folder.path + u'/' + entry.filename});
        if (node)
            AddChildNode(*node, MakeNode(node->title, entry.filename, blocks.back().localPath, kFileKind), false);
    }
    // Every block file the folder no longer lists goes, also those of an index a later load emptied.
    for (const QString& file : ListFolder(folder.path, false)) {
        const bool kept = std::any_of(blocks.begin(), blocks.end(), [&](const FavouriteBlock& block) { return block.localPath == file; });
        if (!kept)
            (void)QFile::remove(file);
    }
    *known = std::move(blocks);
    return true;
}

} // namespace blockdock
