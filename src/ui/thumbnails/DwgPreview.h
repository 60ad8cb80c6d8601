#pragma once
// The preview picture a DWG file carries in its thumbnail section.

#include <QImage>
#include <QString>

class QIODevice;

namespace blockdock {

// Previews are a few hundred pixels a side; a larger one is damage, refused before decoding.
constexpr int kMaxPreviewSide = 2048;

// The first bitmap entry of the file's preview section, or its PNG entry when it has no bitmap.
// A null image when there is no usable picture: no preview section (before R13), a damaged or
// truncated section, or a picture this reader cannot decode. Never reads outside the file.
QImage ReadDwgPreview(const QString& path);

// The same from an open, seekable device.
QImage ReadDwgPreview(QIODevice& file);

} // namespace blockdock
