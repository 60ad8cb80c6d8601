// Collecting a block into a favourites folder, and adding blocks from drawing files.

#include "CloudFavourites.h"

#include "FavouritesDialogs.h"
#include "FavouritesEndpoints.h"
#include "FavouritesPanel.h"
#include "FavouritesReplies.h"
#include "ForbiddenName.h"
#include "HostRequests.h"
#include "HttpTransport.h"
#include "LibraryNode.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "PathNames.h"
#include "PromptService.h"
#include "SafeName.h"
#include "ServerReply.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace blockdock {
namespace {

// Caption shared by every collect prompt.
const QString kCollectCaption = QStringLiteral("收藏图块");

Prompt NetworkNotice()
{
    return Notice(kCollectCaption, QStringLiteral("网络异常，请检查网络后重试"));
}

// The name the collected copy is uploaded under: lower-cased, ending in ".dwg".
QString UploadFileName(const QString& blockName)
{
    // Example: "Door.DWG" gives "door.dwg"; "Door" gives "door.dwg".
    QString name = blockName.toLower();
    if (!name.endsWith(QStringLiteral(".dwg")))
        name += QStringLiteral(".dwg");
    return name;
}

// Copies file to target, replacing what is there.
bool CopyReplacing(const QString& file, const QString& target)
{
    // QFile::copy refuses to overwrite an existing file, so the old one is removed first; a failed
    // removal gives false without copying.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(file, target);
}

} // namespace

// Returns the chosen folder's name, or nullopt on a network failure or when the dialog ends
// without a successful collect.
std::optional<QString> CloudFavourites::collectBlock(const QString& name, const QString& file)
{
    const QString token = state_->usertoken;
    ServerReply reply = PostEmptyForm(FolderListUrl(token));
    if (!reply.ok) {
        (void)prompts_.ask(NetworkNotice());
        return std::nullopt;
    }
    // Maps folder name to id; where names repeat, the later listed entry's id wins.
    std::map<QString, QString> ids;
    QStringList folders;
    const auto remember = [&](const std::vector<FolderEntry>& entries) {
        for (const FolderEntry& entry : entries)
            ids[entry.name] = entry.id;
    };
    // An empty list first creates the first folder on the server, then lists again, and only that
    // folder's name is offered. A reply that is not a folder list offers no folders at all.
    if (std::optional<std::vector<FolderEntry>> listed = ReadFolderList(reply.text); listed && listed->empty()) {
        if (!PostEmptyForm(CreateFirstFolderUrl(token)).ok) {
            (void)prompts_.ask(NetworkNotice());
            return std::nullopt;
        }
        // A failed or unreadable second listing leaves ids empty, so the upload goes out with an
        // empty folder id.
        remember(ReadFolderList(PostEmptyForm(FolderListUrl(token)).text).value_or(std::vector<FolderEntry>{}));
        folders << QString::fromUtf16(kFirstFolderName);
    } else if (listed) {
        remember(*listed);
        for (const FolderEntry& entry : *listed)
            folders << entry.name;
    }

    QString chosen;
    // Runs after the dialog hides. The scratch folder is removed with the copy inside when the
    // lambda returns, after the upload.
    const auto collect = [&](const QString& folder) {
        if (file.isEmpty())
            return false;
        // With an empty list the id is empty too: the server then picks the folder itself.
        const auto id = ids.find(folder);
        const QString folderId = id == ids.end() ? QString() : id->second;
        // A private folder of the user's own, so that no other local user can plant a file or a
        // link under the copy's predictable name.
        const QTemporaryDir scratch;
        const QString fileName = UploadFileName(name);
        if (!scratch.isValid() || !IsSafePathComponent(fileName))
            return false;
        const QString copy = scratch.filePath(fileName);
        if (!QFile::copy(file, copy))
            return false;
        // Set before the upload, but returned only when collect succeeds, since the dialog then
        // reports true.
        chosen = folder;
        return uploadToFolder(folderId, copy, 0);
    };
    if (!dialogs_.collectBlock(name, file, IsForbiddenName(name), folders, collect))
        return std::nullopt;
    return chosen;
}

// The first call passes force 0. A replace that the user declines returns true, so the dialog
// treats it as done without a second upload. Any reply other than the two markers counts as
// success.
bool CloudFavourites::uploadToFolder(const QString& folderId, const QString& file, int force)
{
    QString reply;
    if (!HttpUploadFile(CollectBlockUrl(state_->usertoken, folderId, force), QString(), file, reply, nullptr)) {
        (void)prompts_.ask(NetworkNotice());
        return false;
    }
    if (reply == kReplyAlreadyCollected && force == 0) {
        const Prompt replace = Question(kCollectCaption, QStringLiteral("此位置包含同名图块"), QStringLiteral("是否替换"),
                                        QStringLiteral("替换"), QStringLiteral("取消"));
        return !prompts_.ask(replace) || uploadToFolder(folderId, file, 1);
    }
    if (reply == kReplyCollectFailed) {
        (void)prompts_.ask(Notice(kCollectCaption, QStringLiteral("图块收藏失败，请重试。")));
        return false;
    }
    return true;
}

void CloudFavourites::addBlocksFromFiles()
{
    // A non-positive sign-in answer stops before any dialog.
    if (requests_->requestSignIn() <= 0)
        return;
    const QString folder = state_->selectedPath;
    if (folder.isEmpty() || !state_->root)
        return;
    // A selected folder missing from the tree or from disk reloads the favourites tab instead.
    if (!FindNodeByPath(*state_->root, folder) || !QFileInfo(folder).isDir()) {
        state_->forceCategoryReload = true;
        controller_->selectTab(kFavouritesTab, true);
        return;
    }
    bool added = false;
    for (const QString& file : dialogs_.chooseDrawings()) {
        // Looked up again for each file, by the selected folder's last path component.
        const QString id = store_.index().folderIdByName(FileNameFromPath(folder));
        if (id.isEmpty())
            continue;
        QString reply;
        // A failed upload skips the file without a notice.
        if (!HttpUploadFile(CollectBlockReplacingUrl(state_->usertoken, id), QString(), file, reply, nullptr))
            continue;
        if (reply == kReplyCollected) {
            // The folder's next opening fetches the server's list; a name that cannot be one file
            // of the folder never reaches the disk.
            const QString fileName = FileNameFromPath(file);
            if (IsSafePathComponent(fileName))
                (void)CopyReplacing(file, folder + u'/' + fileName);
            added = true;
        } else if (reply == kReplyCollectFailed) {
            (void)prompts_.ask(Notice(QStringLiteral("Plinthos"), QStringLiteral("收藏失败，然后重试")));
        }
    }
    // Only a reload after at least one collected file shows the server's new list.
    if (added) {
        state_->forceCategoryReload = true;
        controller_->reopenSelectedCategory();
    }
}

} // namespace blockdock
