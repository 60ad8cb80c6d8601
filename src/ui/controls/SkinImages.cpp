/*
 * Keeps one sprite sheet in a function-local static and maps sheet units to file pixels with the
 * display's image scale. LoadSkinImages replaces the sheet. DrawSprite pairs SpriteRect's file
 * pixels with a screen target built by Scaled. Drawing before a load, or after a failed one, draws
 * nothing.
 */
#include "SkinImages.h"

#include "DataRoot.h"
#include "DisplayScale.h"

#include <QFile>
#include <QPainter>

namespace blockdock {
namespace {

QImage& Sheet()
{
    static QImage sheet;
    return sheet;
}

int InFile(int sheetValue)
{
    // Truncates, so at an image scale of 1.5 the sheet value 75 lands on file pixel 112, not 113.
    return static_cast<int>(static_cast<float>(sheetValue) * CurrentDisplayScale().imageScale);
}

} // namespace

QString SkinImagesPath()
{
    // Next to the program in a build; in an installed tree (bin/) under share/blockdock.
    const QString name = QStringLiteral("/BlockdockSkin/images") + CurrentDisplayScale().skinSuffix + QStringLiteral(".png");
    const QString besideProgram = GetModuleDirectory() + name;
    const QString installed = GetModuleDirectory() + QStringLiteral("/../share/blockdock") + name;
    // The installed copy is used only when the file beside the program is missing and the
    // installed one exists; with neither file present, the beside-program path is returned.
    return QFile::exists(besideProgram) || !QFile::exists(installed) ? besideProgram : installed;
}

void LoadSkinImages(const QString& path)
{
    Sheet() = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QImage& SkinImages()
{
    return Sheet();
}

QRect SpriteRect(int x, int y, int n)
{
    return QRect(InFile(x), InFile(y), InFile(n), InFile(n));
}

void DrawSkin(QPainter& painter, const QRect& target, const QRect& source)
{
    if (Sheet().isNull() || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, Sheet(), source);
    painter.restore();
}

void DrawSprite(QPainter& painter, int x, int y, int n, QPoint at)
{
    DrawSkin(painter, QRect(Scaled(at.x()), Scaled(at.y()), Scaled(n), Scaled(n)), SpriteRect(x, y, n));
}

} // namespace blockdock
