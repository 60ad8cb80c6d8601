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
    // Cell heights 21 and 33 of the design's face: 16 and 25 pixels to the em.
    EXPECT_EQ(normal.pixelSize(), 16);
    EXPECT_EQ(UiFont(FontTitle).pixelSize(), 25);
    EXPECT_TRUE(UiFont(FontUnderline).underline());
    EXPECT_EQ(UiFont(FontBold).weight(), QFont::Bold);
    // Four Chinese characters take four ems, as in the design's face.
    EXPECT_EQ(QFontMetrics(normal).horizontalAdvance(QStringLiteral("最近使用")), 4 * 16);
}

} // namespace
} // namespace blockdock
