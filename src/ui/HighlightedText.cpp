#include "HighlightedText.h"

#include "controls/SkinColours.h"

#include <QFontMetrics>
#include <QPainter>

namespace blockdock {

QStringList HighlightPieces(const QString& text, const QString& keyword)
{
    QStringList pieces;
    QString rest = text;
    if (!keyword.isEmpty()) {
        for (qsizetype at = rest.indexOf(keyword); at >= 0; at = rest.indexOf(keyword)) {
            pieces << rest.left(at) << keyword;
            rest = rest.mid(at + keyword.size());
        }
    }
    if (!rest.isEmpty())
        pieces << rest;
    return pieces;
}

void DrawHighlightedText(QPainter& painter, const QString& text, const QString& keyword, const QRect& line,
    const QColor& colour)
{
    const QFontMetrics metrics(painter.font());
    int x = line.left();
    for (const QString& piece : HighlightPieces(text, keyword)) {
        const int width = metrics.horizontalAdvance(piece);
        painter.setPen(piece == keyword ? skin::kAccentBlue : colour);
        painter.drawText(QRect(x, line.top(), width + 6, line.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
        x += width;
    }
}

} // namespace blockdock
