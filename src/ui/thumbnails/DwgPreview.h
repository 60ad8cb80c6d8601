#pragma once
// The preview picture a DWG file carries in its thumbnail section.

#include <QImage>
#include <QString>

class QIODevice;

namespace blockdock {

// Previews are a few hundred pixels a side; a larger one is damage, refused before decoding.
constexpr int kMaxPreviewSide = 2048;

// The first bitmap entry of the file's preview section, or its PNG entry when it has no bitmap.
// A bitmap is decoded as its own header describes it: 1 to 32 bits, any colour table, bit
// fields, rows bottom-up or top-down. A null image when there is no usable picture: no preview
// section (before R13), a damaged or truncated section, or a picture this reader cannot decode.
// Headers are checked before any picture data is read; never reads outside the file. The path
// form opens without blocking and reads regular files only.
QImage ReadDwgPreview(const QString& path);

// The same from an open, seekable device.
QImage ReadDwgPreview(QIODevice& file);

} // namespace blockdock
