// Renaming, moving and deleting blocks of a favourites folder.

#include "CloudFavourites.h"

#include "FavouritesDialogs.h"
#include "FavouritesEndpoints.h"
#include "FavouritesPanel.h"
#include "FavouritesReplies.h"
#include "FileOps.h"
#include "ForbiddenName.h"
#include "LibraryNode.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelState.h"
#include "PanelView.h"
#include "PathNames.h"
#include "PromptService.h"
#include "SafeName.h"
#include "ServerReply.h"
#include "XmlText.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace blockdock {
namespace {

// Appended, compared and chopped as a 4-character suffix; renameBlock's right(4) check depends on
// that length.
const QString kDwg = QStringLiteral(".dwg");

// The folder part of a path: everything before its last separator.
QString FolderOfPath(const QString& path)
{
    // Example: "/lib/fav/A/x.dwg" gives "/lib/fav/A". With no '/' at all, lastIndexOf gives -1 and
    // QString::left(-1) returns the whole string.
    return path.left(path.lastIndexOf(u'/'));
}

// The notice both rename and move show when the block's file is not on disk yet.
Prompt NotDownloadedNotice()
{
    return Notice(QStringLiteral("修改名称"), QStringLiteral("文件未下载，请稍后"));
}

} // namespace

// Finds the folder node from the block path's folder part, then the file child whose path equals
// blockPath exactly. It returns null with no tree root, no such folder or no match.
LibraryNode* CloudFavourites::blockNode(const QString& blockPath) const
{
    LibraryNode* folder = state_->root ? FindNodeByPath(*state_->root, FolderOfPath(blockPath)) : nullptr;
    if (!folder)
        return nullptr;
    const auto block = std::find_if(folder->files.begin(), folder->files.end(),
                                    [&](const std::unique_ptr<LibraryNode>& file) { return file->path == blockPath; });
    return block == folder->files.end() ? nullptr : block->get();
}

// Returns the block's new path, or empty on any refusal or cancel. The server rename happens
// inside the dialog's accept callback; only after the dialog closes accepted are the disk file and
// the node renamed.
QString CloudFavourites::renameBlock(const QString& blockPath)
{
    LibraryNode* node = blockNode(blockPath);
    if (!node || !node->isFile())
        return {};
    if (!QFileInfo::exists(blockPath)) {
        (void)prompts_.ask(NotDownloadedNotice());
        return {};
    }
    // The server's file name, ".dwg" included; the node's title loses it once renamed here.
    const QString current = FileNameFromPath(blockPath);
    const QString folderPath = FolderOfPath(blockPath);
    const QString folderName = FileNameFromPath(folderPath);
    QString renamed;
    // Runs while the dialog is open; renamed is written only on the server's success, so an empty
    // renamed after the dialog means nothing was renamed.
    const auto accept = [&](const QString& typed) {
        const QString name = TypedName(typed);
        // A pre-send answer ends this press without any request.
        if (const std::optional<NameAnswer> answer = AnswerBeforeSending(name, current))
            return *answer;
        // Example: "Door" is sent as "Door.dwg"; "Door.DWG" is sent as typed, because the
        // comparison is case-insensitive.
        const QString fileName = name.right(4).toLower() == kDwg ? name : name + kDwg;
        FavouritesIndex& index = store_.index();
        // The ids are looked up by the old name, since the index still holds the old record at
        // this point.
        const ServerReply reply = PostEmptyForm(RenameBlockUrl(state_->usertoken, index.folderIdByName(folderName),
                                                               index.blockIdByName(folderName, current), fileName));
        if (!reply.ok)
            return StayOpen();
        const std::optional<std::vector<BlockEntry>> entries = ReadBlockList(reply.text);
        if (!entries) {
            // A document without a root is the server's refusal: nothing is renamed.
            if (pugi::xml_document doc; ParseXmlText(reply.text, doc))
                return NameAnswer{NameAnswer::Cancel, 0};
            return StayOpen(reply.text == kReplyFileMissing ? NameAnswer::kNameTaken : -1);
        }
        // With no index folder of that name the server rename still counts, but no record changes.
        if (std::vector<FavouriteBlock>* blocks = index.blocksOfFolderNamed(folderName)) {
            index.removeBlockRecord(folderName, current);
            for (const BlockEntry& entry : *entries)
                blocks->push_back({entry.id, entry.filename, entry.url, entry.info, folderPath + u'/' + entry.filename});
        }
        renamed = fileName;
        return NameAnswer{NameAnswer::Accept, 0};
    };
    // The edit starts without the extension: "Door.dwg" shows as "Door".
    if (!dialogs_.editName(NameDialogMode::RenameBlock, current.chopped(kDwg.size()), accept) || renamed.isEmpty())
        return {};
    // Never over another file: when the local rename fails both files stay, and the server's new
    // name shows at the folder's next opening. The block's own name needs no rename on disk.
    const QString newPath = folderPath + u'/' + renamed;
    // When the typed name equals the current one the paths match and the disk is left alone. An
    // unsafe name returns empty after the server has already renamed the block.
    if (!IsSafePathComponent(renamed) || (newPath != blockPath && !RenamePath(blockPath, newPath)))
        return {};
    // The title drops ".dwg", while the node's path keeps the full new file name.
    RenameNode(*node, renamed.chopped(kDwg.size()));
    node->path = newPath;
    return newPath;
}

// row indexes state_->gridItems; out-of-range rows and rows with an empty path are ignored.
void CloudFavourites::moveBlock(int row)
{
    if (row < 0 || row >= static_cast<int>(state_->gridItems.size()))
        return;
    const QString path = state_->gridItems[static_cast<size_t>(row)].path;
    const LibraryNode* node = path.isEmpty() ? nullptr : blockNode(path);
    if (!node || !node->isFile())
        return;
    if (!QFileInfo::exists(path)) {
        (void)prompts_.ask(NotDownloadedNotice());
        return;
    }
    const QString fileName = FileNameFromPath(path);
    const QString source = FileNameFromPath(FolderOfPath(path));
    QStringList targets;
    // Every folder named otherwise than the source, in id order; folders sharing the source's name
    // are left out too.
    for (const auto& [id, entry] : store_.index().entries()) {
        if (entry.folder.name != source)
            targets << entry.folder.name;
    }
    const auto move = [&](const QString& target) {
        const FavouritesIndex& index = store_.index();
        const QString dwgId = index.blockIdByName(source, fileName);
        const QString to = index.folderIdByName(target);
        const QString from = index.folderIdByName(source);
        // At most two requests: force 0 first, then force 1 only after the user agrees to replace.
        // On the second pass the name-exists check is skipped, so the loop ends.
        for (int force = 0;; force = 1) {
            const ServerReply reply = PostEmptyForm(MoveBlockUrl(state_->usertoken, from, to, dwgId, force));
            if (!reply.ok)
                return false;
            if (reply.text == kReplyFileNameExists && force == 0) {
                const Prompt replace = Question(QStringLiteral("移动图块"), QStringLiteral("此位置包含同名图块"),
                                                QStringLiteral("是否要替换？"), QStringLiteral("替换"), QStringLiteral("取消移动"));
                if (prompts_.ask(replace))
                    continue;
                return false;
            }
            if (reply.text != kReplySuccess)
                return false;
            // An old copy in the target folder's mirror; the target fetches the moved block anew.
            if (IsSafePathComponent(target)) {
                // Example: path "/lib/fav/A/x.dwg" with target "B" removes "/lib/fav/B/x.dwg".
                const QString old = FolderOfPath(FolderOfPath(path)) + u'/' + target + u'/' + fileName;
                if (QFileInfo::exists(old))
                    (void)QFile::remove(old);
            }
            return true;
        }
    };
    // Only an accepted move reopens the source folder, reloaded, so the moved block leaves its
    // grid.
    if (dialogs_.moveBlock(node->title, path, targets, move))
        openFavouritesPath(u'/' + source);
}

// The server delete comes first. Only after its success marker are the index record, the local
// file, the tree node and the grid row removed, in that order.
void CloudFavourites::deleteSelectedBlock()
{
    const int row = view_.selectedGridItem();
    if (row < 0 || !state_->root || row >= static_cast<int>(state_->gridItems.size()))
        return;
    const GridItem item = state_->gridItems[static_cast<size_t>(row)];
    // An ad tile is no block and has nothing to delete.
    if (item.adTile)
        return;
    LibraryNode* folder = FindNodeByPath(*state_->root, state_->selectedPath);
    LibraryNode* block = blockNode(item.path);
    // The block must be a direct child of the selected folder, not of another folder with the same
    // path prefix.
    if (!folder || !block || block->parent != folder)
        return;
    const QString fileName = FileNameFromPath(item.path);
    const QString folderId = store_.index().folderIdByName(folder->title);
    const QString dwgId = store_.index().blockIdByName(folder->title, fileName);
    // Without both ids no request is sent.
    if (folderId.isEmpty() || dwgId.isEmpty())
        return;
    const QString caption = QStringLiteral("删除图块");
    const ServerReply reply = PostEmptyForm(DeleteBlockUrl(state_->usertoken, folderId, dwgId));
    if (!reply.ok) {
        (void)prompts_.ask(Notice(caption, QStringLiteral("删除失败"), QStringLiteral("请检查网络后重试")));
        return;
    }
    if (reply.text != kReplySuccess) {
        (void)prompts_.ask(Notice(caption, QStringLiteral("删除失败，请重试")));
        return;
    }

    store_.index().removeBlockRecord(folder->title, fileName);
    (void)QFile::remove(item.path);
    (void)RemoveChildNode(*folder, *block);
    // The grid is refilled from the remaining items' paths, so shown rows match gridItems again.
    state_->gridItems.erase(state_->gridItems.begin() + row);
    QStringList paths;
    for (const GridItem& shown : state_->gridItems)
        paths << shown.path;
    view_.fillGrid(paths);

    state_->forceCategoryReload = true;
    controller_->reopenSelectedCategory();
    if (!state_->gridItems.empty()) {
        const bool adTile = state_->gridItems.front().adTile;
        // A leading ad tile shifts the first real block to index 1.
        view_.selectGridItem(adTile ? 1 : 0);
        panel_.post({UM_PANEL_ACTION, 1, 0});
    }
}

} // namespace blockdock
