/*
 * Splits a line at every occurrence of a keyword and draws the pieces one after another, keyword
 * pieces in accent blue. When the line is too wide, the cut from FitLabelCut is applied piece by
 * piece, so each side of the "..." keeps its colours.
 */
#include "HighlightedText.h"

#include "Labels.h"
#include "controls/SkinColours.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace blockdock {

QStringList HighlightPieces(const QString& text, const QString& keyword)
{
    QStringList pieces;
    QString rest = text;
    if (!keyword.isEmpty()) {
        // Each search restarts in the shrinking rest, so occurrences never overlap: "aaa" with
        // keyword "aa" gives "", "aa", "a".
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
    const LabelCut cut = FitLabelCut(text, painter.font(), line.width());
    int x = line.left();
    const auto draw = [&](const QString& piece, const QColor& pen) {
        if (piece.isEmpty())
            return;
        const int width = metrics.horizontalAdvance(piece);
        painter.setPen(pen);
        // The box is 6 pixels wider than the piece, but x moves on by the measured advance only.
        painter.drawText(QRect(x, line.top(), width + 6, line.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
        x += width;
    };
    // A text that fits has headEnd equal to its size, so its dots count as already drawn and none
    // appear.
    bool dotsDrawn = cut.headEnd == text.size();
    qsizetype at = 0;
    for (const QString& piece : HighlightPieces(text, keyword)) {
        const QColor pen = piece == keyword ? skin::kAccentBlue : colour;
        const qsizetype end = at + piece.size();
        // What of the piece lies before the cut, then what lies after it.
        if (at < cut.headEnd)
            draw(text.mid(at, std::min(end, cut.headEnd) - at), pen);
        // The dots go in just before the first piece that reaches past tailStart.
        if (end > cut.tailStart) {
            if (!dotsDrawn)
                draw(QStringLiteral("..."), colour);
            dotsDrawn = true;
            const qsizetype from = std::max(at, cut.tailStart);
            draw(text.mid(from, end - from), pen);
        }
        at = end;
    }
    // No piece reached past tailStart, so the dots close the line.
    if (!dotsDrawn)
        draw(QStringLiteral("..."), colour);
}

} // namespace blockdock
