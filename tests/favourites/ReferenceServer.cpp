/*
 * Runs the server as a child process over a temporary data folder seeded with users.txt and an
 * empty libraries folder. It arranges the cloud with the same favourites requests the panel sends,
 * all under kUserToken. folders() and blocks() ask the server afresh on each call, and
 * createFolder learns its id from such a listing.
 */
#include "ReferenceServer.h"

#include "FavouritesEndpoints.h"
#include "HttpTransport.h"
#include "SampleServer.h"
#include "ServerReply.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace blockdock::test {

ReferenceServer::ReferenceServer(const QStringList& options)
{
    QDir(data_.path()).mkpath(QStringLiteral("libraries"));
    QFile users(data_.filePath(QStringLiteral("users.txt")));
    // If users.txt cannot be written, no process starts and root_ stays empty, which root()
    // documents as not started.
    if (!users.open(QIODevice::WriteOnly))
        return;
    users.write("10001 sample-token-10001\n10002 sample-token-10002\n");
    users.close();
    // Port 0 leaves the choice of a free port to the server; StartServerProcess yields the
    // resulting root address.
    root_ = StartServerProcess(server_, QStringList{QStringLiteral("--data"), data_.path(), QStringLiteral("--listen"),
                                                    QStringLiteral("127.0.0.1:0")} + options);
}

ReferenceServer::~ReferenceServer()
{
    stop();
}

void ReferenceServer::stop()
{
    // Lets a test stop the server early and the destructor call stop() again harmlessly.
    if (server_.state() == QProcess::NotRunning)
        return;
    server_.terminate();
    server_.waitForFinished();
}

QString ReferenceServer::createFolder(const QString& name) const
{
    (void)PostEmptyForm(CreateFolderUrl(kUserToken, name));
    for (const FolderEntry& folder : folders()) {
        if (folder.name == name)
            return folder.id;
    }
    return {};
}

void ReferenceServer::deleteFolder(const QString& folderId) const
{
    (void)PostEmptyForm(DeleteFolderUrl(kUserToken, folderId));
}

bool ReferenceServer::addBlock(const QString& folderId, const QString& fileName, const QByteArray& bytes) const
{
    // The bytes go into a scratch file named fileName in uploads_, which is removed after the
    // upload whatever its result.
    const QString path = uploads_.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    file.close();
    QString reply;
    const bool ok = HttpUploadFile(CollectBlockUrl(kUserToken, folderId, 1), QString(), path, reply, nullptr);
    QFile::remove(path);
    // True only if the transfer worked and the server's text is exactly kReplyCollected.
    return ok && reply == kReplyCollected;
}

void ReferenceServer::deleteBlock(const QString& folderId, const QString& dwgId) const
{
    (void)PostEmptyForm(DeleteBlockUrl(kUserToken, folderId, dwgId));
}

std::vector<FolderEntry> ReferenceServer::folders() const
{
    // An unreadable reply, such as none from a stopped server, gives an empty list rather than an
    // error.
    return ReadFolderList(PostEmptyForm(FolderListUrl(kUserToken)).text).value_or(std::vector<FolderEntry>{});
}

std::vector<BlockEntry> ReferenceServer::blocks(const QString& folderId) const
{
    return ReadBlockList(PostEmptyForm(FolderBlocksUrl(kUserToken, folderId)).text).value_or(std::vector<BlockEntry>{});
}

QString ReferenceServer::storedFile(const BlockEntry& block) const
{
    // "/fav/<key>.dwg" is served from "store/<key>.dwg".
    return data_.filePath(QStringLiteral("store/") + QUrl(block.url).fileName());
}

} // namespace blockdock::test
