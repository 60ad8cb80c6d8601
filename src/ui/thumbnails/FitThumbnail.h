#pragma once
// Fits a preview picture into a thumbnail cell.

#include <QImage>

namespace blockdock {

// A width x height cell (0 takes the grid's trunc(132 s) and trunc(80 s)) showing picture centred
// on black inside a 1-pixel frame: accent blue for the grid (height 0), grey for given heights.
// A picture larger than the cell less a tenth on each side is shrunk to fit, keeping its aspect
// and the lines that stand out from its background; a smaller one is never enlarged.
QImage FitThumbnail(const QImage& picture, int width, int height);

} // namespace blockdock
