#include "PackZip.h"

#include "ZipEntryName.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>
#include <zlib.h>

#include <memory>
#include <vector>

namespace blockdock {
namespace {

constexpr qint64 kBufferSize = 102400;
constexpr int kMemLevel = 8;  // zlib's default

class Packer {
public:
    explicit Packer(zipFile archive) : archive_(archive), buffer_(kBufferSize) {}

    void addFolder(const QString& path, const QString& prefix);
    bool itemsWhole() const { return itemsWhole_; }
    bool archiveWritten() const { return archiveWritten_; }

private:
    bool openEntry(const QString& name);
    void addFile(const QString& path, const QString& name);

    zipFile archive_;
    std::vector<char> buffer_;
    bool itemsWhole_ = true;
    bool archiveWritten_ = true;
};

bool Packer::openEntry(const QString& name)
{
    const EncodedZipName encoded = EncodeZipEntryName(name);
    const zip_fileinfo undated{};
    const int status = zipOpenNewFileInZip4_64(archive_, encoded.bytes.constData(), &undated, nullptr, 0, nullptr, 0,
                                               nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, kMemLevel,
                                               Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                               encoded.utf8 ? kZipUtf8Flag : 0, 0);
    if (status != ZIP_OK)
        archiveWritten_ = false;
    return status == ZIP_OK;
}

void Packer::addFile(const QString& path, const QString& name)
{
    if (!openEntry(name))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        itemsWhole_ = false;
    } else {
        for (;;) {
            const qint64 read = file.read(buffer_.data(), kBufferSize);
            if (read < 0)
                itemsWhole_ = false;
            if (read <= 0)
                break;
            if (zipWriteInFileInZip(archive_, buffer_.data(), static_cast<unsigned>(read)) != ZIP_OK) {
                archiveWritten_ = false;
                break;
            }
        }
    }
    if (zipCloseFileInZip(archive_) != ZIP_OK)
        archiveWritten_ = false;
}

void Packer::addFolder(const QString& path, const QString& prefix)
{
    // Without QDir::System: reading a FIFO or a device would block or never end.
    QDirIterator items(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    while (items.hasNext() && archiveWritten_) {
        items.next();
        const QFileInfo item = items.fileInfo();
        if (item.isSymLink())
            continue;
        const QString name = prefix.isEmpty() ? item.fileName() : prefix + QStringLiteral("//") + item.fileName();
        if (item.isDir()) {
            if (openEntry(name + u'/') && zipCloseFileInZip(archive_) != ZIP_OK)
                archiveWritten_ = false;
            addFolder(item.filePath(), name);
        } else {
            addFile(item.filePath(), name);
        }
    }
}

} // namespace

bool PackZip(const QString& folderPath, const QString& zipPath)
{
    const QByteArray nativeZip = QFile::encodeName(zipPath);
    zipFile archive = zipOpen64(nativeZip.constData(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    Packer packer(archive);
    const bool listed = QFileInfo(folderPath).isDir();
    if (listed)
        packer.addFolder(folderPath, QFileInfo(folderPath).fileName());
    const bool closed = zipClose(archive, nullptr) == ZIP_OK;
    if (!packer.archiveWritten() || !closed) {
        QFile::remove(zipPath);
        return false;
    }
    return listed && packer.itemsWhole();
}

} // namespace blockdock
