/*
 * Builds the favourites and legacy-sync request URLs under ServerRoot() plus "/gallery/": each
 * function fills a fixed ASCII path-and-query template with QString::arg, passing tokens and ids
 * through as given and sending only user-chosen names through EncodeQueryValue. Nothing is sent
 * here; the strings go to the transport calls.
 */
#include "FavouritesEndpoints.h"

#include "ServerRoot.h"
#include "Url.h"

namespace blockdock {
namespace {

// Templates are read as Latin-1, so only plain ASCII text may be passed in.
QString Gallery(const char* pathAndQuery)
{
    return ServerRoot() + QStringLiteral("/gallery/") + QString::fromLatin1(pathAndQuery);
}

} // namespace

QString FavouritesListUrl(const QString& usertoken)
{
    return Gallery("get_u_collect?type=client&usertoken=%1&kind=dwg").arg(usertoken);
}

QString FolderListUrl(const QString& usertoken)
{
    return Gallery("get_u_f?usertoken=%1").arg(usertoken);
}

QString CreateFolderUrl(const QString& usertoken, const QString& folderName)
{
    // The multi-argument arg fills every placeholder in one pass, so a "%" sequence inside the
    // token or the encoded name is never taken for a later placeholder.
    return Gallery("favorite?type=client&usertoken=%1&operate=add&favorites=%2")
        .arg(usertoken, EncodeQueryValue(folderName));
}

QString CreateFirstFolderUrl(const QString& usertoken)
{
    // The fixed name goes through CreateFolderUrl and is encoded like any typed name.
    return CreateFolderUrl(usertoken, QString::fromUtf16(kFirstFolderName));
}

QString RenameFolderUrl(const QString& usertoken, const QString& folderId, const QString& newName)
{
    return Gallery("favorite?type=client&usertoken=%1&operate=update&favorites_id=%2&newname=%3")
        .arg(usertoken, folderId, EncodeQueryValue(newName));
}

QString DeleteFolderUrl(const QString& usertoken, const QString& folderId)
{
    return Gallery("favorite?type=client&usertoken=%1&favorites_id=%2&operate=del").arg(usertoken, folderId);
}

QString FolderBlocksUrl(const QString& usertoken, const QString& folderId)
{
    return Gallery("favorite_dwgs?type=client&usertoken=%1&favorites_id=%2").arg(usertoken, folderId);
}

QString CollectBlockUrl(const QString& usertoken, const QString& folderId, int force)
{
    // force is written as a number, so 1 gives "force=1", while the two variants below send the
    // words "true" and "false".
    return Gallery("dwg_collectu?usertoken=%1&favorites_id=%2&force=%3").arg(usertoken, folderId, QString::number(force));
}

QString CollectBlockReplacingUrl(const QString& usertoken, const QString& folderId)
{
    return Gallery("dwg_collectu?usertoken=%1&favorites_id=%2&force=true").arg(usertoken, folderId);
}

QString CollectBlockKeepingUrl(const QString& usertoken, const QString& folderId)
{
    return Gallery("dwg_collectu?usertoken=%1&favorites_id=%2&force=false").arg(usertoken, folderId);
}

QString DeleteBlockUrl(const QString& usertoken, const QString& folderId, const QString& dwgId)
{
    return Gallery("dwg_collect?type=client&usertoken=%1&operate=del&favorites_id=%2&dwg_id=%3")
        .arg(usertoken, folderId, dwgId);
}

QString RenameBlockUrl(const QString& usertoken, const QString& folderId, const QString& dwgId,
                       const QString& newFileName)
{
    return Gallery("cdwgrn?type=client&usertoken=%1&favorites_id=%2&dwg_id=%3&newname=%4")
        .arg(usertoken, folderId, dwgId, EncodeQueryValue(newFileName));
}

QString MoveBlockUrl(const QString& usertoken, const QString& fromFolderId, const QString& toFolderId,
                     const QString& dwgId, int force)
{
    // ofid is the folder the block leaves; favorites_id is the one it joins.
    return Gallery("mvff?type=client&usertoken=%1&ofid=%2&favorites_id=%3&dwg_id=%4&force=%5")
        .arg(usertoken, fromFolderId, toFolderId, dwgId, QString::number(force));
}

QString AnnounceSyncUrl(const QString& usertoken, const QStringList& legacyFolderNames)
{
    // Names are joined before encoding, so the list "A", "B" goes out as the encoding of "A*B".
    return Gallery("lfsync?usertoken=%1&fs=%2").arg(usertoken, EncodeQueryValue(legacyFolderNames.join(u'*')));
}

QString LegacyUploadUrl()
{
    // Carries no query, so the request names no token in its URL.
    return Gallery("lfupload");
}

QString LegacyUploadEndUrl(const QString& usertoken)
{
    return Gallery("lfupload_end?usertoken=%1").arg(usertoken);
}

QString SyncStateUrl(const QString& usertoken)
{
    return Gallery("lfstatu?usertoken=%1").arg(usertoken);
}

QString ShareFavouritesUrl(const QString& usertoken)
{
    return Gallery("sharef?usertoken=%1").arg(usertoken);
}

} // namespace blockdock
