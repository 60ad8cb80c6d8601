#pragma once
// Widget tests share one QApplication and pick the display scale of a screen size:
// 1600 x 1200 gives scale 1 (skin "_1"), 1920 x 1080 gives 1.28 (skin "_2").

#include "DisplayScale.h"
#include "controls/SkinImages.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace blockdock::test {

inline void UseScreen(int width, int height)
{
    static int argc = 1;
    static char name[] = "ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        // Keep the user's own settings, and their Rate, out of the scale.
        const QString config = QDir::temp().filePath(QStringLiteral("blockdock-ui-test-config"));
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        return new QApplication(argc, argv);
    }();
    (void)app;
    LoadDisplayScale(width, height);
    LoadSkinImages(QStringLiteral(BLOCKDOCK_SOURCE_DIR "/resources/skin/images") + CurrentDisplayScale().skinSuffix
        + QStringLiteral(".png"));
}

// What the widget paints, over magenta so that unpainted pixels show.
inline QImage Render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(QColor(255, 0, 255));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline bool HasColour(const QImage& image, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// The darkest pixel of an area: a glyph's full-coverage colour on a light background.
inline QColor Darkest(const QImage& image, const QRect& area)
{
    QColor darkest(255, 255, 255);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = image.pixelColor(x, y);
    return darkest;
}

// The bounding box of the pixels darker than limit; empty when there are none.
inline QRect InkBounds(const QImage& image, int limit = 200)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < limit)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace blockdock::test
