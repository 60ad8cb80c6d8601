#pragma once
// blockdock-server on a free loopback port over a data folder of its own, with the two sample
// users and no libraries, and the favourites requests a test needs to arrange the cloud side.

#include "FavouritesReplies.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace blockdock::test {

inline const QString kUserToken = QStringLiteral("sample-token-10001");
inline constexpr int kUser = 10001;

class ReferenceServer {
public:
    explicit ReferenceServer(const QStringList& options = {});
    ~ReferenceServer();
    // "http://127.0.0.1:port"; empty when the server did not start.
    const QString& root() const { return root_; }
    QString dataFolder() const { return data_.path(); }
    void stop();

    // The folder's id; empty when the server refused it.
    QString createFolder(const QString& name) const;
    void deleteFolder(const QString& folderId) const;
    // Uploads a block file of these bytes under fileName; false when the server did not take it.
    bool addBlock(const QString& folderId, const QString& fileName, const QByteArray& bytes) const;
    void deleteBlock(const QString& folderId, const QString& dwgId) const;
    std::vector<FolderEntry> folders() const;
    std::vector<BlockEntry> blocks(const QString& folderId) const;
    // The server's stored file behind a block's address.
    QString storedFile(const BlockEntry& block) const;

private:
    QTemporaryDir data_;
    QTemporaryDir uploads_;
    QProcess server_;
    QString root_;
};

} // namespace blockdock::test
