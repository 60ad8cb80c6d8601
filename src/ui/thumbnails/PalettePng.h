#pragma once
// A quick decoder for the PNG previews drawings carry: 8-bit colour-indexed pictures, not
// interlaced. The whole image data is inflated in one go (a general decoder inflates row by row
// and checks the data's own checksum too, which costs more than the rest), and the picture stays
// indexed: shrinking reads one byte a pixel rather than a converted copy of four.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace blockdock {

// An Indexed8 picture of a well-formed PNG of that kind, its colour table filled to 256 with black.
// None for any other PNG, a damaged one, or one larger than maxSide a side: a general decoder
// gives those their due.
std::optional<QImage> DecodePalettePng(const QByteArray& png, int maxSide);

} // namespace blockdock
