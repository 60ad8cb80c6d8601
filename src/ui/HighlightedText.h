#pragma once
// A line of text with every occurrence of a keyword drawn in the accent blue.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace blockdock {

// The pieces the line is drawn in: the text split at every occurrence of keyword, keeping the
// occurrences as pieces of their own. An empty keyword leaves the text whole.
QStringList HighlightPieces(const QString& text, const QString& keyword);

// Draws the pieces left to right from line's left edge, each vertically centred in line with the
// painter's font: keyword pieces in the accent blue, the others in colour. A text wider than line
// is cut as FitLabel cuts it, the pieces keeping their colours on either side of the "...".
void DrawHighlightedText(QPainter& painter, const QString& text, const QString& keyword, const QRect& line,
    const QColor& colour);

} // namespace blockdock
