#include "Bitmaps.h"

#include "DisplayScale.h"

#include <QHash>

#include <cmath>

namespace blockdock {

const QImage& DefaultThumbnail()
{
    // One picture per skin set, numbered as the skin suffix; each is decoded once.
    static QHash<QString, QImage> pictures;
    const QString& suffix = CurrentDisplayScale().skinSuffix;
    auto found = pictures.find(suffix);
    if (found == pictures.end())
        found = pictures.insert(suffix, QImage(QStringLiteral(":/blockdock/bitmaps/thumbnail%1.png").arg(suffix)));
    return *found;
}

QIcon WindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/blockdock/bitmaps/icon_%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace blockdock
