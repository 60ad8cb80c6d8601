#pragma once
// The pictures compiled into the program.

#include <QIcon>
#include <QImage>

namespace blockdock {

// The picture shown for a block without a preview of its own, sized for the image scale:
// 62 x 52, 93 x 78, 155 x 130 or 217 x 182 pixels.
const QImage& DefaultThumbnail();

// The window icon at every size it is drawn at.
QIcon WindowIcon();

} // namespace blockdock
