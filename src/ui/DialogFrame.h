#pragma once
// The look every skinned window shares: white, a 1-pixel border (frame grey unless given) and a
// strip grey caption strip 29 units high along the top.

#include "controls/SkinColours.h"

class QPainter;
class QRect;

namespace blockdock {

void PaintDialogFrame(QPainter& painter, const QRect& client, const QColor& border = skin::kFrameGrey);

} // namespace blockdock
