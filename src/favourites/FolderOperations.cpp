// Creating, renaming and deleting favourites folders.

#include "CloudFavourites.h"

#include "FavouritesDialogs.h"
#include "FavouritesEndpoints.h"
#include "FavouritesPanel.h"
#include "FavouritesReplies.h"
#include "FileOps.h"
#include "FolderScan.h"
#include "ForbiddenName.h"
#include "LibraryNode.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "PanelView.h"
#include "PromptService.h"
#include "ServerReply.h"
#include "TabModel.h"

#include <QFileInfo>

#include <algorithm>

namespace blockdock {
namespace {

// "收藏夹n" with the smallest n from 1 that no folder is named.
QString ProposedFolderName(const LibraryNode& favourites)
{
    // The loop ends because there are only finitely many folders. If the taken numbers are 1 and
    // 3, the proposal uses 2.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("收藏夹%1").arg(n);
        const bool taken = std::any_of(favourites.folders.begin(), favourites.folders.end(),
                                       [&](const std::unique_ptr<LibraryNode>& folder) { return folder->title == name; });
        if (!taken)
            return name;
    }
}

// The folders in pinyin order of their paths.
void SortFolders(LibraryNode& parent)
{
    // SortPaths orders the paths, and each folder is then stably sorted by its path's position in
    // that list.
    QStringList paths;
    for (const auto& folder : parent.folders)
        paths << folder->path;
    SortPaths(paths);
    std::stable_sort(parent.folders.begin(), parent.folders.end(), [&](const auto& a, const auto& b) {
        return paths.indexOf(a->path) < paths.indexOf(b->path);
    });
}

} // namespace

void CloudFavourites::openFavouritesPath(const QString& path)
{
    // For example, path "/A" gives "/" + kFavouritesText + "/A". An empty path opens the
    // favourites node itself.
    state_->pendingOpenPath = u'/' + kFavouritesText + path;
    state_->forceCategoryReload = true;
    controller_->openPendingPath();
}

void CloudFavourites::createFolder()
{
    if (state_->selectedPath.isEmpty() || !state_->root)
        return;
    const LibraryNode* selected = FindNodeByPath(*state_->root, state_->selectedPath);
    // When the selected path has left the tree, the current tab is reloaded instead of making a
    // folder.
    if (!selected) {
        state_->forceCategoryReload = true;
        controller_->selectTab(state_->currentTab, false);
        return;
    }
    // Folders are only made while a favourites folder is selected.
    if (!selected->parent || selected->parent->title != kFavouritesText)
        return;
    LibraryNode& favourites = *selected->parent;
    if (static_cast<int>(favourites.folders.size()) >= kCategoryButtonCount) {
        (void)prompts_.ask(Notice(QStringLiteral("Plinthos"), QStringLiteral("已达到分类上限")));
        return;
    }

    QString created;
    // accept runs for each confirmation. Only a readable folder list from the server accepts the
    // name and records it in created.
    const auto accept = [&](const QString& typed) {
        const QString name = TypedName(typed);
        if (const std::optional<NameAnswer> answer = AnswerBeforeSending(name))
            return *answer;
        const ServerReply reply = PostEmptyForm(CreateFolderUrl(state_->usertoken, name));
        if (!reply.ok)
            return StayOpen();
        if (const std::optional<std::vector<FolderEntry>> folders = ReadFolderList(reply.text)) {
            // The index learns the new folder ids at once, before the tree is rebuilt.
            store_.addFolders(*folders, state_->userId);
            created = name;
            return NameAnswer{NameAnswer::Accept, 0};
        }
        if (reply.text == kReplyFolderExists)
            return StayOpen(NameAnswer::kNameTaken);
        if (reply.text == kReplyError)
            return StayOpen(NameAnswer::kServerFailed);
        return StayOpen();
    };
    if (!dialogs_.editName(NameDialogMode::NewFolder, ProposedFolderName(favourites), accept) || created.isEmpty())
        return;

    const QString path = favourites.path + u'/' + created;
    // The local folder must exist before the tree node and the button are added.
    if (!MakeDirs(path))
        return;
    AddChildNode(favourites, MakeNode(favourites.title, created, path, kDirKind), false);
    // At most 18 folders: the limit was checked before the dialog opened.
    const int count = static_cast<int>(favourites.folders.size());
    // The new folder takes the last used button: six folders after adding means button 5.
    const int button = count - 1;
    state_->categoryPaths[static_cast<size_t>(button)] = path;
    view_.setCategoryButton(button, path, created, CategoryTooltip(created));
    view_.showControl(kFirstCategoryButton + button, true);
    // The load replaces the favourites node: nothing of the old tree is used after it.
    (void)loadFavourites();
    openFavouritesPath(u'/' + created);
    // Once the count reaches kCategoryButtonCount, no further folder can be created from the
    // toolbar.
    if (count >= kCategoryButtonCount)
        view_.enableControl(kNewFolderButton, false);
}

void CloudFavourites::renameFolder(const QString& folderPath)
{
    LibraryNode* node = state_->root ? FindNodeByPath(*state_->root, folderPath) : nullptr;
    // A node without a parent is never renamed.
    if (!node || !node->parent)
        return;
    const QString current = node->title;
    QString renamed;
    const auto accept = [&](const QString& typed) {
        const QString name = TypedName(typed);
        if (const std::optional<NameAnswer> answer = AnswerBeforeSending(name, current))
            return *answer;
        // The server id is looked up by the current name, because the index is only renamed after
        // the server accepts.
        const QString id = store_.index().folderIdByName(current);
        const ServerReply reply = PostEmptyForm(RenameFolderUrl(state_->usertoken, id, name));
        if (!reply.ok)
            return StayOpen();
        if (reply.text == kReplyFolderExists)
            return StayOpen(NameAnswer::kNameTaken);
        if (reply.text == kReplyError)
            return StayOpen(NameAnswer::kServerFailed);
        renamed = name;
        return NameAnswer{NameAnswer::Accept, 0};
    };
    if (!dialogs_.editName(NameDialogMode::RenameFolder, current, accept) || renamed.isEmpty())
        return;

    // The server has the new name already; when the mirror cannot follow, the next load shows it.
    const QString newPath = node->parent->path + u'/' + renamed;
    // If the local rename fails, the index, the tree and the buttons all keep the old name.
    if (!RenamePath(folderPath, newPath))
        return;
    (void)store_.renameFolder(current, renamed);
    RenameNode(*node, renamed);
    // Every button showing the old path moves to the new path and name.
    for (int i = 0; i < kCategoryButtonCount; ++i) {
        QString& button = state_->categoryPaths[static_cast<size_t>(i)];
        if (button == folderPath) {
            button = newPath;
            view_.setCategoryButton(i, newPath, renamed, CategoryTooltip(renamed));
        }
    }
    state_->selectedPath = newPath;
    // Only folders directly under the favourites node are re-sorted and reopened.
    if (node->parent->title == kFavouritesText) {
        SortFolders(*node->parent);
        openFavouritesPath(u'/' + renamed);
    }
}

void CloudFavourites::deleteFolder(std::int64_t button)
{
    // The button id becomes an index into categoryPaths. kFirstCategoryButton + 2 gives index 2.
    const std::int64_t index = button - kFirstCategoryButton;
    if (!state_->root || index < 0 || index >= kCategoryButtonCount)
        return;
    const QString path = state_->categoryPaths[static_cast<size_t>(index)];
    // An empty slot, or a path no longer in the tree, stops before the user is asked.
    if (path.isEmpty() || !FindNodeByPath(*state_->root, path))
        return;
    const QString caption = QStringLiteral("删除文件夹");
    if (!prompts_.ask(Question(caption, QStringLiteral("确定要删除该收藏夹所有图块么？"), {}, QStringLiteral("删除"),
                               QStringLiteral("取消"))))
        return;
    const ServerReply reply = PostEmptyForm(DeleteFolderUrl(state_->usertoken, store_.index().folderByPath(path).favoritesId));
    if (!reply.ok) {
        (void)prompts_.ask(Notice(caption, QStringLiteral("删除失败，请检查网络")));
        return;
    }
    // Any reply other than success counts as a failed delete.
    if (reply.text != kReplySuccess) {
        (void)prompts_.ask(Notice(caption, QStringLiteral("删除失败，请重试")));
        return;
    }
    // The load the favourites tab makes drops the folder and its mirror.
    openFavouritesPath({});
}

} // namespace blockdock
