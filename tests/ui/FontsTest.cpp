#include "Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

TEST(Fonts, EightFontsInTheChineseFaceWithTheirCellHeights)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    LoadDisplayScale(1920, 1080);  // base height 21

    const QFont normal = UiFont(FontNormal);
    EXPECT_EQ(QFontInfo(normal).family(), QStringLiteral("WenQuanYi Micro Hei"));
    const QFontMetrics metrics(normal);
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 21, 1);
    EXPECT_TRUE(UiFont(FontUnderline).underline());
    EXPECT_EQ(UiFont(FontBold).weight(), QFont::Bold);
    const QFontMetrics title(UiFont(FontTitle));
    EXPECT_NEAR(title.ascent() + title.descent(), 33, 1);
    // A Chinese label measures wider than its Latin look-alike would in a fallback face.
    EXPECT_GT(metrics.horizontalAdvance(QStringLiteral("最近使用")), 3 * 21);
}

} // namespace
} // namespace blockdock
