#include "AdPicture.h"

#include "HttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <cstdio>

namespace blockdock {
namespace {

// An ad tile is 132 × 80 design units; a picture far beyond that is no ad but a memory bomb.
constexpr int kMaxSide = 4096;

QImage Decode(QIODevice& device)
{
    QImageReader reader(&device);
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return {};
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide)
        return {};
    return reader.read();
}

} // namespace

QImage LoadAdPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxAdPictureBytes)
        return {};
    return Decode(file);
}

QImage DownloadAdPicture(const QString& url, const QString& path)
{
    // Beside the picture, so the rename that puts it in place never crosses file systems.
    QTemporaryFile download(QFileInfo(path).absolutePath() + QStringLiteral("/.picture-XXXXXX"));
    if (!download.open())
        return {};
    download.close();
    if (!HttpGetToFile(url, download.fileName(), nullptr, 0, kMaxAdPictureBytes))
        return {};
    const QImage picture = LoadAdPicture(download.fileName());
    if (picture.isNull())
        return {};
    if (std::rename(QFile::encodeName(download.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return {};
    download.setAutoRemove(false);
    return picture;
}

} // namespace blockdock
