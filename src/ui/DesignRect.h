#pragma once
// Design-unit geometry in pixels: every edge is scaled and truncated on its own.

#include "DisplayScale.h"

#include <QRect>

namespace blockdock {

// The rectangle (left, top, right, bottom), right and bottom exclusive.
inline QRect DesignRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(Scaled(left), Scaled(top)), QPoint(Scaled(right) - 1, Scaled(bottom) - 1));
}

// A pixel extent less a design value, computed with fractions and truncated once: W - 24 at
// scale 1.28 is W - 31, not W - 30.
inline int LessDesign(int pixels, double designValue)
{
    return static_cast<int>(pixels - designValue * CurrentDisplayScale().scaleFactor);
}

} // namespace blockdock
