/*
 * Paints the skinned window frame: a white fill, a 1-pixel border and a grey caption strip along
 * the top.
 */
#include "DialogFrame.h"

#include "DisplayScale.h"
#include "controls/SkinColours.h"

#include <QPainter>

namespace blockdock {

void PaintDialogFrame(QPainter& painter, const QRect& client, const QColor& border)
{
    painter.fillRect(client, Qt::white);
    painter.setPen(border);
    painter.drawRect(client.adjusted(0, 0, -1, -1));
    const float s = CurrentDisplayScale().scaleFactor;
    // The strip's width is the client width less 2 scaled units, computed in floats and truncated
    // once: at scale 1.5 and width 400 it is 397.
    painter.fillRect(Scaled(1), Scaled(1), static_cast<int>(static_cast<float>(client.width()) - 2 * s), Scaled(29), skin::kStripGrey);
}

} // namespace blockdock
