#pragma once
// The sprite sheet behind all skinned drawing, one picture per image scale, loaded once and kept
// for the life of the process. Sprite positions are sheet units: v is at trunc(v * ImageScale)
// pixels in the file. A missing or unreadable file leaves every sprite blank.

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace blockdock {

// GetModuleDirectory() + "/BlockdockSkin/images" + SkinSuffix + ".png", or in an installed tree
// the same under GetModuleDirectory() + "/../share/blockdock".
QString SkinImagesPath();
void LoadSkinImages(const QString& path);
const QImage& SkinImages();

// The file pixels of the sprite at sheet position (x, y) with size n.
QRect SpriteRect(int x, int y, int n);

// Copies source, in file pixels, stretched into target.
void DrawSkin(QPainter& painter, const QRect& target, const QRect& source);

// Draws the sprite at sheet position (x, y), size n, at the design point at, trunc(n * s) square.
void DrawSprite(QPainter& painter, int x, int y, int n, QPoint at);

} // namespace blockdock
