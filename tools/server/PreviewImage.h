#pragma once

#include <QImage>

#include <string>

namespace blockdock::server {

// Encodes a picture the way DWG previews carry it, in the 256-colour palette of
// PreviewPalette (a 6x6x6 colour cube and 40 greys), nearest colour, no dithering.
// Bmp8: a bottom-up 8-bit bitmap: 40-byte information header, 1024-byte colour table, rows.
[[nodiscard]] std::string Bmp8(const QImage& picture);
// Png8: an 8-bit palette PNG.
[[nodiscard]] std::string Png8(const QImage& picture);

[[nodiscard]] QList<QRgb> PreviewPalette();

}  // namespace blockdock::server
