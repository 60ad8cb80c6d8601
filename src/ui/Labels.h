#pragma once
// Label widths as the panel estimates them: every ASCII character counts as wide as "D", every
// other character as wide as "画". Cheap enough for every label of a big grid, and the same on
// every machine whatever its fonts' kerning.

#include <QFont>
#include <QSize>
#include <QString>

namespace blockdock {

// The estimated width, and the height of "画", in font (FontNormal when not given).
QSize MeasureLabel(const QString& text);
QSize MeasureLabel(const QString& text, const QFont& font);

// The text when its estimate fits a grid cell (132 units wide); otherwise the longest prefix that
// keeps clear of the cell's last 5 units, less two characters, followed by "...".
QString FitLabel(const QString& text);

} // namespace blockdock
