/*
 * Tests the skin sprite helpers and CSkinButton's painting and input. The SpriteRect cases map
 * sheet units to file pixels by an image scale that depends on the screen. DrawSprite stretches a
 * sprite to the scaled design size and draws nothing once a missing sheet is loaded. Button tests
 * build an 80 x 24 button through MakeButton, apply a hover, selection and enabled state, render
 * it, and compare pixels, caption colours or icon areas against an image painted with DrawSkin
 * over the expected fill. The last tests check the hand cursor, hovered() following enter and
 * leave, and the command signal carrying the button's id.
 */
#include "UiTestSupport.h"
#include "controls/SkinButton.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace blockdock {
namespace {

using test::Darkest;
using test::HasColour;
using test::Render;
using test::UseScreen;

const QColor kGreyFrame(183, 183, 183);
const QColor kPressed(1, 106, 195);
const QColor kMagenta(255, 0, 255);

void Hover(QWidget& widget, bool on)
{
    // Sends enter or leave events straight to the widget, so hover changes without moving a real
    // pointer.
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

struct Look {
    bool hovered = false;
    bool selected = false;
    bool enabled = true;
};

// An 80 x 24 button with a caption and the add-block icon pair, in the given look.
std::unique_ptr<CSkinButton> MakeButton(int style, Look look, const QString& caption = QStringLiteral("添加图块"))
{
    // 2100 is the id that the command signal must report when the button is clicked.
    auto button = std::make_unique<CSkinButton>(2100, style, nullptr);
    button->resize(Scaled(80), Scaled(24));
    button->setText(caption);
    // Sprite pairs sit side by side in the sheet, so this pair's second sprite starts at 58, which
    // is 44 + 14.
    button->setSkinIcon(44, 72, 14);
    button->setEnabled(look.enabled);
    button->setSelected(look.selected);
    Hover(*button, look.hovered);
    return button;
}

// What the pair's first (or second) sprite looks like drawn at target over fill.
QImage Expected(const QImage& actual, const QColor& fill, const QRect& target, const QRect& sprite)
{
    // Paints the expected sprite over a plain fill in an image the size of the render. Only the
    // target area is compared afterwards, so the rest is irrelevant.
    QImage expected(actual.size(), QImage::Format_ARGB32);
    expected.fill(fill);
    QPainter p(&expected);
    DrawSkin(p, target, sprite);
    return expected;
}

bool SameArea(const QImage& a, const QImage& b, const QRect& area)
{
    return a.copy(area) == b.copy(area);
}

TEST(SkinImages, SpritesAreSheetUnitsTimesTheImageScale)
{
    struct Case {
        int screenWidth, screenHeight;
        int x, y, n;
        QRect expected;
    } cases[] = {
        {1600, 1200, 160, 88, 16, QRect(160, 88, 16, 16)},
        {1920, 1080, 160, 88, 16, QRect(240, 132, 24, 24)},
        {1920, 1080, 363, 0, 70, QRect(544, 0, 105, 105)},
        {3840, 2160, 158, 72, 14, QRect(553, 252, 49, 49)},
    };
    for (const Case& c : cases) {
        UseScreen(c.screenWidth, c.screenHeight);
        EXPECT_EQ(SpriteRect(c.x, c.y, c.n), c.expected) << c.screenWidth << " " << c.x;
    }
}

TEST(SkinImages, PathNextToTheProgramFollowsTheSkinSuffix)
{
    UseScreen(1920, 1080);
    EXPECT_TRUE(SkinImagesPath().endsWith(QStringLiteral("/BlockdockSkin/images_2.png"))) << SkinImagesPath().toStdString();
}

TEST(SkinImages, SpriteIsStretchedToTheScaledDesignSize)
{
    UseScreen(1920, 1080);  // 14 units are 21 file pixels, drawn at trunc(14 * 1.28) = 17
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawSprite(p, 158, 72, 14, QPoint(10, 10));  // the finished mark, a blue disc
    }
    // The sample lies inside the drawn disc. Columns 11 and 29 fall just outside the 17 pixels
    // starting at 12.
    EXPECT_EQ(image.pixelColor(12 + 8, 12 + 3), skin::kAccentBlue);
    EXPECT_EQ(image.pixelColor(11, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(29, 20), QColor(Qt::white));
    EXPECT_EQ(test::InkBounds(image, 250), QRect(12, 12, 17, 17));
}

TEST(SkinImages, MissingSheetLeavesSpritesBlank)
{
    UseScreen(1600, 1200);
    // Loading a sheet path that does not exist makes every later sprite draw leave the image
    // untouched.
    LoadSkinImages(QStringLiteral("/nonexistent/images_1.png"));
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawSprite(p, 158, 72, 14, QPoint(5, 5));
    }
    EXPECT_TRUE(test::InkBounds(image, 255).isEmpty());
    // Applies the screen again before leaving, after the sheet was replaced by the missing one.
    UseScreen(1600, 1200);
}

TEST(SkinButton, BackgroundAndFramePerStyleAndState)
{
    UseScreen(1600, 1200);
    struct Case {
        const char* name;
        int style;
        Look look;
        QPoint at;
        QColor expected;
    } cases[] = {
        {"3 strip grey", 3, {}, {0, 0}, skin::kStripGrey},
        {"4 grey frame", 4, {}, {0, 0}, kGreyFrame},
        {"4 white fill", 4, {}, {40, 2}, Qt::white},
        {"4 hovered frame", 4, {true}, {0, 0}, skin::kAccentBlue},
        {"4 hovered fill", 4, {true}, {40, 2}, QColor(225, 240, 253)},
        {"4 selected fill", 4, {false, true}, {40, 2}, QColor(225, 240, 253)},
        {"4 disabled hovered keeps the grey frame", 4, {true, false, false}, {0, 0}, kGreyFrame},
        {"4 disabled selected keeps the white fill", 4, {true, true, false}, {40, 2}, Qt::white},
        {"6 blue", 6, {}, {1, 1}, skin::kAccentBlue},
        {"7 light frame", 7, {}, {0, 0}, skin::kTextLight},
        {"7 grey fill", 7, {}, {2, 2}, skin::kStripGrey},
        {"8 strip grey", 8, {}, {79, 1}, skin::kStripGrey},
        {"11 strip grey", 11, {}, {79, 1}, skin::kStripGrey},
        {"12 blue", 12, {}, {40, 1}, skin::kAccentBlue},
        {"12 hovered", 12, {true}, {40, 1}, kPressed},
        {"12 selected", 12, {false, true}, {40, 1}, kPressed},
        {"13 selected", 13, {false, true}, {40, 1}, kPressed},
        {"50 outline", 50, {true}, {40, 0}, skin::kAccentBlue},
        {"50 fill", 50, {}, {3, 12}, skin::kAccentBlue},
        {"50 hovered fill", 50, {true}, {3, 12}, kPressed},
        {"50 ignores selected", 50, {false, true}, {3, 12}, skin::kAccentBlue},
        {"51 outline", 51, {}, {40, 0}, QColor(193, 193, 194)},
        {"51 fill", 51, {}, {3, 12}, skin::kStripGrey},
        {"51 hovered fill", 51, {true}, {3, 12}, QColor(215, 217, 219)},
        {"53 hovered fill", 53, {true}, {3, 12}, kPressed},
        {"54 white", 54, {}, {1, 1}, Qt::white},
        {"a style without a row draws nothing", 5, {}, {1, 1}, kMagenta},
    };
    for (const Case& c : cases) {
        auto button = MakeButton(c.style, c.look);
        EXPECT_EQ(Render(*button).pixelColor(c.at), c.expected) << c.name;
    }
}

TEST(SkinButton, CaptionColourPerStyleAndState)
{
    UseScreen(1600, 1200);
    struct Case {
        const char* name;
        int style;
        Look look;
        QColor present;
        QColor absent;
    } cases[] = {
        {"6 white on blue", 6, {}, Qt::white, QColor()},
        {"8 blue", 8, {}, skin::kAccentBlue, QColor(54, 108, 179)},
        {"8 hovered", 8, {true}, QColor(54, 108, 179), skin::kAccentBlue},
        {"11 dark", 11, {}, skin::kTextDark, skin::kAccentBlue},
        {"11 hovered blue", 11, {true}, skin::kAccentBlue, skin::kTextDark},
        {"11 selected blue", 11, {false, true}, skin::kAccentBlue, skin::kTextDark},
        {"51 black", 51, {}, Qt::black, QColor()},
        {"54 link blue", 54, {}, QColor(0, 130, 240), QColor()},
    };
    for (const Case& c : cases) {
        auto button = MakeButton(c.style, c.look, QStringLiteral("下载图库"));
        const QImage image = Render(*button);
        // The caption box starts past the 24-unit icon column and keeps 2 pixels clear at the top
        // and bottom.
        const QRect text(Scaled(24), 2, Scaled(50), Scaled(24) - 4);
        EXPECT_TRUE(HasColour(image, text, c.present)) << c.name;
        // An invalid absent colour means the case checks only that the present colour appears.
        if (c.absent.isValid()) {
            EXPECT_FALSE(HasColour(image, text, c.absent)) << c.name;
        }
    }
}

TEST(SkinButton, DisabledToolbarButtonIsGreyWithItsSecondSprite)
{
    UseScreen(1600, 1200);
    const QRect iconArea(9, 5, 14, 14);
    const QRect text(25, 2, 50, 20);
    for (bool enabled : {true, false}) {
        // Hovered in both rounds. Enabled shows the hover fill and first sprite, and disabled
        // shows a white fill and the second sprite.
        auto button = MakeButton(4, {true, false, enabled});
        const QImage image = Render(*button);
        const QColor fill = enabled ? QColor(225, 240, 253) : QColor(Qt::white);
        const QImage expected = Expected(image, fill, iconArea, SpriteRect(enabled ? 44 : 58, 72, 14));
        EXPECT_TRUE(SameArea(image, expected, iconArea)) << enabled;
        // The caption is drawn a pixel smaller where the face is too wide for its box, so its
        // strokes may cover no pixel fully: two levels either way.
        const QColor darkest = Darkest(image, text);
        const QColor colour = enabled ? skin::kTextDark : skin::kTextLight;
        EXPECT_LE(std::abs(darkest.red() - colour.red()), 2) << enabled;
        EXPECT_LE(std::abs(darkest.green() - colour.green()), 2) << enabled;
        EXPECT_LE(std::abs(darkest.blue() - colour.blue()), 2) << enabled;
    }
}

TEST(SkinButton, TitleButtonIconPlacementAndSwap)
{
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        QString caption;
        Look look;
        // Without a caption the icon sits at the top corner. With a caption, its top is 1 at
        // scales 1 and 1.5 and 4 at scale 2.
        int iconTop;
        bool second;
    } cases[] = {
        {"with text at scale 1", 1600, 1200, QStringLiteral("留言"), {}, 1, false},
        {"with text at scale 1.5", 2250, 1200, QStringLiteral("留言"), {}, 1, false},
        {"with text at scale 2", 3000, 1600, QStringLiteral("留言"), {}, 4, false},
        {"with text, hovered", 1600, 1200, QStringLiteral("留言"), {true}, 1, true},
        {"with text, selected", 1600, 1200, QStringLiteral("留言"), {false, true}, 1, true},
        {"without text at the corner", 3000, 1600, QString(), {}, 0, false},
        {"without text, hover keeps the first", 1600, 1200, QString(), {true}, 0, false},
        {"without text, selected swaps", 1600, 1200, QString(), {false, true}, 0, true},
    };
    for (const Case& c : cases) {
        UseScreen(c.screenWidth, c.screenHeight);
        auto button = MakeButton(11, c.look, c.caption);
        // This replaces the default icon pair from MakeButton with the title pair at 64, 88.
        button->setSkinIcon(64, 88, 16);
        const QImage image = Render(*button);
        const QRect iconArea(0, c.iconTop, Scaled(15), Scaled(15));
        const QImage expected = Expected(image, skin::kStripGrey, iconArea, SpriteRect(c.second ? 80 : 64, 88, 16));
        EXPECT_TRUE(SameArea(image, expected, iconArea)) << c.name;
    }
}

TEST(SkinButton, ManageButtonShowsItsFirstSpriteOnBlue)
{
    UseScreen(1600, 1200);
    for (bool hovered : {false, true}) {
        auto button = MakeButton(12, {hovered}, QString());
        button->resize(87, 28);
        button->setSkinIcon(320, 88, 16);
        const QImage image = Render(*button);
        // The icon is drawn at the right of the 87 x 28 face. Hover changes only the blue behind
        // it, not the sprite.
        const QRect iconArea(66, 6, 16, 16);
        const QImage expected = Expected(image, hovered ? kPressed : skin::kAccentBlue, iconArea, SpriteRect(320, 88, 16));
        EXPECT_TRUE(SameArea(image, expected, iconArea)) << hovered;
    }
}

TEST(SkinButton, ClearButtonSwapsItsSpriteOnHover)
{
    UseScreen(1600, 1200);
    for (bool hovered : {false, true}) {
        auto button = MakeButton(2, {hovered}, QString());
        button->resize(16, 16);
        button->setSkinIcon(0, 72, 14);
        const QImage image = Render(*button);
        // The 16 x 16 clear button leaves its corner white. At (8, 3) the sprite's colour changes
        // from the grey frame colour to accent blue on hover.
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(8, 3), hovered ? skin::kAccentBlue : kGreyFrame) << hovered;
    }
}

TEST(SkinButton, LinkUnderlinesWhileHovered)
{
    UseScreen(1600, 1200);
    const auto longestBlueRun = [](const QImage& image) {
        int longest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int run = 0;
            for (int x = 0; x < image.width(); ++x) {
                // Counts consecutive strongly blue, low-red pixels along each row. The longest run
                // shows whether an underline is drawn.
                run = qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 100 ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    auto plain = MakeButton(54, {}, QStringLiteral("清空选择"));
    auto hovered = MakeButton(54, {true}, QStringLiteral("清空选择"));
    // Caption strokes alone stay under 20 pixels. The hovered underline must run at least 50.
    EXPECT_LT(longestBlueRun(Render(*plain)), 20);
    EXPECT_GE(longestBlueRun(Render(*hovered)), 50);
}

TEST(SkinButton, HoverFollowsThePointerWithAHandCursor)
{
    UseScreen(1600, 1200);
    auto button = MakeButton(50, {});
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(button->hovered());
    Hover(*button, true);
    EXPECT_TRUE(button->hovered());
    Hover(*button, false);
    EXPECT_FALSE(button->hovered());
}

TEST(SkinButton, ClickReportsTheButtonsId)
{
    UseScreen(1600, 1200);
    auto button = MakeButton(50, {});
    // A single left click must emit command exactly once, carrying the id given at construction.
    QSignalSpy commands(button.get(), &CSkinButton::command);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands.first().first().toInt(), 2100);
}

} // namespace
} // namespace blockdock
