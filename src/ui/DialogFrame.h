#pragma once
// The look every skinned window shares: white, a 1-pixel frame grey border and a strip grey
// caption strip 29 units high along the top.

class QPainter;
class QRect;

namespace blockdock {

void PaintDialogFrame(QPainter& painter, const QRect& client);

} // namespace blockdock
