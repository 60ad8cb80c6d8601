#include "LegacyUpload.h"

#include "AtomicFile.h"
#include "FavouritesEndpoints.h"
#include "FavouritesReplies.h"
#include "FileOps.h"
#include "FolderScan.h"
#include "HttpTransport.h"
#include "PackZip.h"
#include "PathNames.h"
#include "ServerReply.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace blockdock {
namespace {

constexpr int kPollAttempts = 120;
constexpr int kPollWaitMs = 5000;

// Names the temporary folder while the old favourites carry its name, so a later start can
// give them their own name back.
QString PackingMarkerPath(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/.favourites-packing");
}

bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

enum class Packing { Packed, NotPacked, Stranded };

// Packs the old folder under the temporary name. A temporary name that is taken already is never
// touched: the fallback runs instead.
Packing PackUnderTemporaryName(const QString& libraryRoot, const QString& legacy, const QString& temporary,
                               const QString& package)
{
    const QString marker = PackingMarkerPath(libraryRoot);
    if (Exists(temporary) || !WriteFileAtomically(marker, FileNameFromPath(temporary).toUtf8()))
        return Packing::NotPacked;
    if (!RenamePath(legacy, temporary)) {
        (void)QFile::remove(marker);
        return Packing::NotPacked;
    }
    const bool packed = PackZip(temporary, package);
    if (!RenamePath(temporary, legacy))
        return Packing::Stranded;  // the next start renames it back
    (void)QFile::remove(marker);
    return packed ? Packing::Packed : Packing::NotPacked;
}

// Asks for the server's processing state until it is no longer "1": true when it then answers
// doneWord.
bool PollUntilProcessed(const LegacyUploadJob& job, const QString& doneWord)
{
    for (int attempt = 0; attempt < kPollAttempts; ++attempt) {
        const ServerReply reply = PostEmptyForm(SyncStateUrl(job.usertoken));
        if (!reply.ok)
            continue;
        if (reply.text != kReplySyncRunning)
            return reply.text == doneWord;
        job.wait(kPollWaitMs);
    }
    return false;
}

bool UploadBlockByBlock(const LegacyUploadJob& job, const QString& legacy)
{
    bool done = false;
    const ServerReply folders = PostEmptyForm(FolderListUrl(job.usertoken));
    if (folders.ok) {
        QHash<QString, QString> ids;
        if (const auto list = ReadFolderList(folders.text)) {
            for (const FolderEntry& folder : *list)
                ids.insert(folder.name, folder.id);
        }
        done = UploadLegacyBlocks(legacy, ids, job.usertoken);
    }
    (void)PostEmptyForm(LegacyUploadEndUrl(job.usertoken));
    return done;
}

} // namespace

QString LegacyFavouritesPath(const QString& libraryRoot)
{
    return libraryRoot + u'/' + kLegacyFavouritesName;
}

bool SyncLegacyFavourites(const LegacyUploadJob& job)
{
    const QString legacy = LegacyFavouritesPath(job.libraryRoot);
    const QString temporary = job.libraryRoot + u'/' + QString::number(job.userId);
    const QString package = temporary + QStringLiteral(".zip");

    QStringList names;
    for (const QString& folder : ListFolder(legacy, true))
        names << FileNameFromPath(folder);
    if (!PostEmptyForm(AnnounceSyncUrl(job.usertoken, names)).ok)
        return false;

    switch (PackUnderTemporaryName(job.libraryRoot, legacy, temporary, package)) {
    case Packing::Stranded:
        return false;
    case Packing::NotPacked:
        return UploadBlockByBlock(job, legacy);
    case Packing::Packed:
        break;
    }
    QString reply;
    const bool ok = HttpUploadFile(LegacyUploadUrl(), QString(), package, reply, nullptr);
    if (!reply.isEmpty())
        return ok && reply == kReplySuccess;
    // No answer yet: the server works on it. After a failed request only "success" counts.
    return PollUntilProcessed(job, ok ? QString::fromUtf16(kReplySyncIdle) : QString::fromUtf16(kReplySuccess));
}

bool UploadLegacyBlocks(const QString& folder, const QHash<QString, QString>& folderIds, const QString& usertoken)
{
    const QString folderName = FileNameFromPath(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        // Links may lead anywhere; only what lies in the folder itself is uploaded.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            if (!UploadLegacyBlocks(entry.filePath(), folderIds, usertoken))
                return false;
            continue;
        }
        if (!entry.isFile() || !entry.filePath().right(3).toLower().endsWith(QStringLiteral("dwg")))
            continue;
        QString reply;
        const QString url = CollectBlockKeepingUrl(usertoken, folderIds.value(folderName));
        if (!HttpUploadFile(url, QString(), entry.filePath(), reply, nullptr) || reply == kReplyCollectFailed)
            return false;
    }
    return true;
}

void RestoreLegacyFavourites(const QString& libraryRoot)
{
    const QString marker = PackingMarkerPath(libraryRoot);
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString name = QString::fromUtf8(file.readAll()).trimmed();
    file.close();
    bool number = false;
    (void)name.toInt(&number);
    const QString legacy = LegacyFavouritesPath(libraryRoot);
    const QString temporary = libraryRoot + u'/' + name;
    if (number && !Exists(legacy) && QFileInfo(temporary).isDir() && !RenamePath(temporary, legacy))
        return;  // tried again at the next start
    (void)QFile::remove(marker);
}

} // namespace blockdock
