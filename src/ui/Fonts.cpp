#include "Fonts.h"

#include <QFontMetrics>
#include <QStringList>

#include <array>

namespace blockdock {
namespace {

QFont MakeFont(const FontSpec& spec)
{
    QFont font;
    font.setFamilies({kUiFontFamilies[0], kUiFontFamilies[1]});
    font.setStyleStrategy(QFont::PreferQuality);
    font.setWeight(spec.weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setUnderline(spec.underline);
    // The height is a cell height (ascent plus descent) while Qt sizes fonts by the em: take the
    // largest pixel size whose cell still fits.
    const auto cellAt = [&font](int pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        return metrics.ascent() + metrics.descent();
    };
    const int first = cellAt(spec.cellHeight);
    int pixels = first > 0 ? std::max(1, (spec.cellHeight * spec.cellHeight + first / 2) / first) : spec.cellHeight;
    while (cellAt(pixels + 1) <= spec.cellHeight)
        ++pixels;
    while (pixels > 1 && cellAt(pixels) > spec.cellHeight)
        --pixels;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

QFont UiFont(FontRole role)
{
    static const std::array<QFont, FontRoleCount> fonts = [] {
        std::array<QFont, FontRoleCount> made;
        for (int i = 0; i < FontRoleCount; ++i)
            made[static_cast<size_t>(i)] = MakeFont(CurrentDisplayScale().fonts[static_cast<size_t>(i)]);
        return made;
    }();
    return fonts[static_cast<size_t>(role)];
}

} // namespace blockdock
