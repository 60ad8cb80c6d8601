#pragma once
// One line of text in the painter's font and pen, cut with an ellipsis where it does not fit.

#include <QPainter>
#include <QRect>
#include <QString>

namespace blockdock {

inline void DrawElidedLine(QPainter& painter, const QRect& box, const QString& text,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    if (box.width() <= 0)
        return;
    painter.drawText(box, Qt::TextSingleLine | alignment, painter.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace blockdock
