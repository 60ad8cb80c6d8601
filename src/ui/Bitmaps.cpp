#include "Bitmaps.h"

#include "DisplayScale.h"

#include <cmath>

namespace blockdock {

const QImage& DefaultThumbnail()
{
    // One picture per skin set, numbered as the skin suffix.
    static const QImage picture(QStringLiteral(":/blockdock/bitmaps/thumbnail%1.png").arg(CurrentDisplayScale().skinSuffix));
    return picture;
}

QIcon WindowIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/blockdock/bitmaps/icon_%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace blockdock
