#include "Fonts.h"

#include <QFontMetrics>
#include <QStringList>

#include <array>
#include <cmath>

namespace blockdock {
namespace {

// 2048 units per em over the 2167 + 536 units of ascent and descent of the design's face.
constexpr double kDesignEmPerCell = 2048.0 / 2703.0;

QFont MakeFont(const FontSpec& spec)
{
    QFont font;
    font.setFamilies({kUiFontFamilies[0], kUiFontFamilies[1]});
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setUnderline(spec.underline);
    // The heights are cell heights (ascent plus descent) of the design's face, whose cell is
    // 1.32 em. Sizing by that em keeps texts as wide as the design's boxes expect, whatever the
    // cell of the substitute face.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.cellHeight * kDesignEmPerCell))));
    return font;
}

} // namespace

QFont UiFont(FontRole role)
{
    // Made again when the scale changes, which only tests do.
    static std::array<QFont, FontRoleCount> fonts;
    static float madeFor = 0.0f;
    const DisplayScale& scale = CurrentDisplayScale();
    if (madeFor != scale.scaleFactor) {
        for (int i = 0; i < FontRoleCount; ++i)
            fonts[static_cast<size_t>(i)] = MakeFont(scale.fonts[static_cast<size_t>(i)]);
        madeFor = scale.scaleFactor;
    }
    return fonts[static_cast<size_t>(role)];
}

QFont FittingFont(QFont font, const QString& text, int width)
{
    constexpr int kSmallest = 11;
    while (font.pixelSize() > kSmallest && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

} // namespace blockdock
