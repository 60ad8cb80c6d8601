/*
 * Table-driven checks of ComputeDisplayScale, which turns a rate string and a screen size into a
 * scale factor, skin suffix, image scale and base font height, and of the eight fonts built from
 * that height. Each ScaleCase row describes one screen, and its name becomes the test's name
 * through the lambda at the end of the instantiation.
 */
#include "DisplayScale.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// name must be a valid test identifier, because it names the instantiated test.
struct ScaleCase {
    const char* name;
    const char* rate;
    int width;
    int height;
    float scale;
    const char* suffix;
    float imageScale;
    int fontHeight;
};

class DisplayScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(DisplayScaleTest, ScaleSkinAndFontHeight)
{
    const ScaleCase& c = GetParam();
    const DisplayScale scale = ComputeDisplayScale(QString::fromUtf8(c.rate), c.width, c.height);
    // EXPECT_FLOAT_EQ tolerates a few units of float rounding, so values such as 2.56f compare
    // equal.
    EXPECT_FLOAT_EQ(scale.scaleFactor, c.scale);
    EXPECT_EQ(scale.skinSuffix, QString::fromUtf8(c.suffix));
    EXPECT_FLOAT_EQ(scale.imageScale, c.imageScale);
    EXPECT_EQ(scale.fontBaseHeight, c.fontHeight);
}

// A rate of "-1" lets the screen size decide. The rates 0.5, above 5, not a number, nan and inf
// all fall back to scale 1.0, skin "_1", image scale 1.0 and height 18. Leading blanks in the rate
// are accepted. The SkinEdge rows pin where the "_3" and "_4" skins begin.
INSTANTIATE_TEST_SUITE_P(
    Screens, DisplayScaleTest,
    testing::Values(
        // min(3840/1500, 2160/800) = min(2.56, 2.7)
        ScaleCase{"Uhd", "-1", 3840, 2160, 2.56f, "_4", 3.5f, 36},
        // 1.28: trunc(23.04) - 2
        ScaleCase{"FullHd", "-1", 1920, 1080, 1.28f, "_2", 1.5f, 21},
        // 900/800 = 1.125 cut to 1.12; only the width passes 1800
        ScaleCase{"WideButShort", "-1", 1920, 900, 1.12f, "_1", 1.0f, 19},
        // no lower bound on the derived scale
        ScaleCase{"BelowOne", "-1", 1801, 700, 0.87f, "_1", 1.0f, 18},
        ScaleCase{"NeitherSidePast1800", "-1", 1600, 1200, 1.0f, "_1", 1.0f, 18},
        ScaleCase{"RateBelowOne", "0.5", 3840, 2160, 1.0f, "_1", 1.0f, 18},
        ScaleCase{"RateFive", "5", 800, 600, 5.0f, "_4", 3.5f, 80},
        ScaleCase{"RatePastFive", "5.01", 800, 600, 1.0f, "_1", 1.0f, 18},
        ScaleCase{"RateNotANumber", "abc", 3840, 2160, 1.0f, "_1", 1.0f, 18},
        ScaleCase{"RateNan", "nan", 3840, 2160, 1.0f, "_1", 1.0f, 18},
        ScaleCase{"RateInfinite", "inf", 3840, 2160, 1.0f, "_1", 1.0f, 18},
        // 1.5: trunc(27) - 5 = 22; 1.4: trunc(25.2) - 4 = 21 even though 10 * 1.4f is 13.99999
        ScaleCase{"RateOneAndHalf", "1.5", 800, 600, 1.5f, "_2", 1.5f, 22},
        ScaleCase{"RateOnePointFour", "1.4", 800, 600, 1.4f, "_2", 1.5f, 21},
        ScaleCase{"SkinEdgeLow", "1.86", 800, 600, 1.86f, "_3", 2.5f, 25},
        ScaleCase{"SkinEdgeHigh", "2.53", 800, 600, 2.53f, "_4", 3.5f, 35},
        ScaleCase{"RateWithBlanks", "  1.2", 800, 600, 1.2f, "_2", 1.5f, 19}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST(DisplayScaleFonts, EightFontsFollowTheBaseHeight)
{
    // The screen size 0 x 0 plays no part, because the rate 1.5 is used; the RateOneAndHalf row
    // gives its base height of 22.
    const DisplayScale scale = ComputeDisplayScale(QStringLiteral("1.5"), 0, 0);
    const int h = 22;
    EXPECT_EQ(scale.fonts[FontNormal].cellHeight, h);
    EXPECT_TRUE(scale.fonts[FontUnderline].underline);
    EXPECT_EQ(scale.fonts[FontBold].weight, 700);
    EXPECT_EQ(scale.fonts[FontMedium].cellHeight, h + 2);
    EXPECT_EQ(scale.fonts[FontMediumBold].weight, 700);
    EXPECT_EQ(scale.fonts[FontLarge].cellHeight, h + 4);
    EXPECT_EQ(scale.fonts[FontLargeBold].cellHeight, h + 4);
    EXPECT_EQ(scale.fonts[FontTitle].cellHeight, h + 12);
    EXPECT_EQ(scale.fonts[FontTitle].weight, 400);
}

} // namespace
} // namespace blockdock
