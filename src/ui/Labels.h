#pragma once
// Labels of the user's names (blocks, libraries, folders), measured with the font's own metrics.
// A name too wide for its box keeps its start and its end around "...": names of one kind often
// differ only at the end ("Coffee table 1200", "Coffee table 1400"), so the end is never the part
// that goes.

#include <QFont>
#include <QSize>
#include <QString>

namespace blockdock {

// The width of text in font (FontNormal when not given), and the font's line height.
QSize MeasureLabel(const QString& text);
QSize MeasureLabel(const QString& text, const QFont& font);

// Where a name that does not fit is cut: it keeps [0, headEnd) and [tailStart, size), with "..."
// between. A name that fits has headEnd == tailStart == its size.
struct LabelCut {
    qsizetype headEnd = 0;
    qsizetype tailStart = 0;
};
LabelCut FitLabelCut(const QString& text, const QFont& font, int width);

// text when it is at most width pixels wide in font; otherwise as much of its start and its end as
// fits around "...", about half the room each, never splitting a character.
QString FitLabel(const QString& text, const QFont& font, int width);
// A grid label: fitted in FontNormal to the cell, 132 units wide.
QString FitLabel(const QString& text);

} // namespace blockdock
