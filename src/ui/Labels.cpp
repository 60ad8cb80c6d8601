#include "Labels.h"

#include "DisplayScale.h"
#include "Fonts.h"

#include <QFontMetrics>
#include <QList>

#include <algorithm>

namespace blockdock {
namespace {

struct GlyphWidths {
    int narrow;
    int wide;
    int height;
};

GlyphWidths Glyphs(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(QStringLiteral("D")), metrics.horizontalAdvance(QStringLiteral("画")), metrics.height()};
}

int EstimatedWidth(const QList<uint>& characters, qsizetype count, const GlyphWidths& glyphs)
{
    int width = 0;
    for (qsizetype i = 0; i < count; ++i)
        width += characters[i] < 0x80 ? glyphs.narrow : glyphs.wide;
    return width;
}

} // namespace

QSize MeasureLabel(const QString& text)
{
    return MeasureLabel(text, UiFont(FontNormal));
}

QSize MeasureLabel(const QString& text, const QFont& font)
{
    const GlyphWidths glyphs = Glyphs(font);
    const QList<uint> characters = text.toUcs4();
    return {EstimatedWidth(characters, characters.size(), glyphs), glyphs.height};
}

QString FitLabel(const QString& text)
{
    const double s = CurrentDisplayScale().scaleFactor;
    const GlyphWidths glyphs = Glyphs(UiFont(FontNormal));
    const QList<uint> characters = text.toUcs4();
    if (EstimatedWidth(characters, characters.size(), glyphs) <= 132 * s)
        return text;
    qsizetype kept = 0;
    int width = 0;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        width += characters[i] < 0x80 ? glyphs.narrow : glyphs.wide;
        if (width > 132 * s - 5 * s) {
            kept = std::max<qsizetype>(0, i - 1);  // the prefix up to i, less its last two
            break;
        }
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), kept) + QStringLiteral("...");
}

} // namespace blockdock
