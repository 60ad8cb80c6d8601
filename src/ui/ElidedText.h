#pragma once
// One line of text in the painter's pen, cut with an ellipsis where it does not fit.

#include "Fonts.h"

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

// A fixed text of the program: the painter's font is made smaller where the face is too wide
// for the box, and the text is cut only where even the smallest size does not fit.
inline void DrawFittedLine(QPainter& painter, const QRect& box, const QString& text,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    painter.setFont(FittingFont(painter.font(), text, box.width()));
    DrawElidedLine(painter, box, text, alignment);
}

} // namespace blockdock
