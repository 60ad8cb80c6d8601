#pragma once
// The URLs of the favourites requests. Tokens and ids go in unchanged; names (favorites, newname,
// fs) are percent-encoded as UTF-8. Form requests are sent with PostEmptyForm, uploads with
// HttpUploadFile and an empty parent_dir.

#include <QString>
#include <QStringList>

namespace blockdock {

inline constexpr char16_t kFirstFolderName[] = u"收藏夹1";

QString FavouritesListUrl(const QString& usertoken);
QString FolderListUrl(const QString& usertoken);
QString CreateFolderUrl(const QString& usertoken, const QString& folderName);
// The folder the panel makes by itself when the user has none.
QString CreateFirstFolderUrl(const QString& usertoken);
QString RenameFolderUrl(const QString& usertoken, const QString& folderId, const QString& newName);
QString DeleteFolderUrl(const QString& usertoken, const QString& folderId);
QString FolderBlocksUrl(const QString& usertoken, const QString& folderId);

// Uploads of a block file: force 0 asks before replacing, 1 replaces.
QString CollectBlockUrl(const QString& usertoken, const QString& folderId, int force);
QString CollectBlockReplacingUrl(const QString& usertoken, const QString& folderId);  // force=true
QString CollectBlockKeepingUrl(const QString& usertoken, const QString& folderId);    // force=false
QString DeleteBlockUrl(const QString& usertoken, const QString& folderId, const QString& dwgId);
// newFileName as the caller made it, ".dwg" included.
QString RenameBlockUrl(const QString& usertoken, const QString& folderId, const QString& dwgId,
                       const QString& newFileName);
QString MoveBlockUrl(const QString& usertoken, const QString& fromFolderId, const QString& toFolderId,
                     const QString& dwgId, int force);

// fs: the legacy folder's sub-folder names joined with "*".
QString AnnounceSyncUrl(const QString& usertoken, const QStringList& legacyFolderNames);
QString LegacyUploadUrl();
QString LegacyUploadEndUrl(const QString& usertoken);
QString SyncStateUrl(const QString& usertoken);
QString ShareFavouritesUrl(const QString& usertoken);

} // namespace blockdock
