// What the panel paints on its own surface for each state, at scale 1 and 1.28.

#include "DesignRect.h"
#include "HighlightedText.h"
#include "PanelPainter.h"
#include "PanelState.h"
#include "UiTestSupport.h"
#include "Fonts.h"
#include "controls/SkinColours.h"

#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using namespace skin;

// Test::UseScreen picks the display scale from these sizes, 1 and 1.28 by the file's own note, and
// each test loops over both, so every expectation must hold at both scales.
const QSize kScreens[] = {QSize(1600, 1200), QSize(1920, 1080)};

// Painted keeps the panel size next to the image, so tests can probe the far edges and the status
// strip without repeating the Scaled calls.
struct Painted {
    QImage image;
    int width;
    int height;
};

// Paint paints at the current scale: 755 x 454 design units become 755 x 454 pixels at 1600x1200
// and 966 x 581 at 1920x1080, the window sizes that PanelWindowTest expects; results and running
// go straight into PaintPanel's argument bundle.
Painted Paint(const PanelState& state, int results = 0, bool running = false)
{
    const int w = Scaled(755);
    const int h = Scaled(454);
    QImage image(w, h, QImage::Format_ARGB32);
    // The magenta fill is a colour the panel is not expected to use, so any pixel that PaintPanel
    // leaves untouched shows up in the every-pixel check below.
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    PaintPanel(painter, {state, w, h, results, running});
    return {image, w, h};
}

TEST(PanelPainterTest, FrameStripsAndWholeLibraryBox)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        PanelState state;
        const Painted p = Paint(state);
        const QImage& image = p.image;
        EXPECT_EQ(image.pixelColor(0, 0), kFrameGrey);
        EXPECT_EQ(image.pixelColor(p.width - 1, p.height - 1), kFrameGrey);
        // X = 3 lies inside the outer frame line; the top strip covers rows up to and including
        // Scaled(29), and the next row already belongs to the white body.
        EXPECT_EQ(image.pixelColor(3, 3), kStripGrey);
        EXPECT_EQ(image.pixelColor(3, Scaled(29)), kStripGrey);
        EXPECT_EQ(image.pixelColor(3, Scaled(29) + 1), Qt::white);
        // The status strip starts at trunc(H - 29 s - 1).
        const int statusTop = static_cast<int>(p.height - 29 * CurrentDisplayScale().scaleFactor - 1);
        // Worked numbers: at scale 1 the strip starts at 454 - 29 - 1 = 424; at 1.28 it starts at
        // trunc(581 - 37.12 - 1) = trunc(542.88) = 542, so row 542 is grey and row 541 is white.
        EXPECT_EQ(image.pixelColor(3, statusTop), kStripGrey);
        EXPECT_EQ(image.pixelColor(3, statusTop - 1), Qt::white);
        EXPECT_FALSE(test::HasColour(image, image.rect(), QColor(255, 0, 255))) << "every pixel is painted";

        // Both box corners and the pixel diagonally inside the top-left corner are accent blue, so
        // the border is at least two pixels thick there; two pixels in from the top-right the fill
        // starts.
        const QRect box = DesignRect(13, 42, 106, 65);
        for (const QPoint corner : {box.topLeft(), box.bottomRight(), box.topLeft() + QPoint(1, 1)})
            EXPECT_EQ(image.pixelColor(corner), kAccentBlue);
        EXPECT_EQ(image.pixelColor(box.right() - 2, box.top() + 2), kBoxFill);
        // Test::Darkest returns the darkest pixel of the area, so HasInk-style checks like this
        // one fail if any darker ink, such as dark text, lands in the label area.
        EXPECT_EQ(test::Darkest(image, DesignRect(37, 42, 104, 65)), kAccentBlue);
        EXPECT_EQ(test::Darkest(image, DesignRect(11, 0, 74, 30)), kTextDark);  // "Plinthos"

        // In search mode the whole-library box gives way to a wide blue frame with a white inside,
        // and no box fill may remain where the box label stood.
        state.panelMode = PanelMode::Search;
        const QImage search = Paint(state).image;
        const QRect frame = DesignRect(12, 40, 686, 64);
        EXPECT_EQ(search.pixelColor(frame.topLeft()), kAccentBlue);
        EXPECT_EQ(search.pixelColor(frame.right() - 1, frame.bottom() - 1), kAccentBlue);
        EXPECT_EQ(search.pixelColor(frame.center()), Qt::white);
        EXPECT_FALSE(test::HasColour(search, DesignRect(37, 44, 104, 63), kBoxFill));
    }
}

// Each row maps a state to the placeholder that PlaceholderFor picks; spriteX -1 with empty text
// means no placeholder. With results (4) or a sync state outside the listed ones (7), nothing is
// shown; an idle search shows its own prompt even in search state 0.
TEST(PanelPainterTest, PlaceholderPerState)
{
    struct Case {
        PanelMode mode;
        // These fields are copied one for one into the PanelState fields of the same meaning in
        // the loop below.
        int tab, count, sync, search;
        bool idle;
        int results;
        int spriteX;
        const char* text;
    };
    const auto search = PanelMode::Search;
    const auto browse = PanelMode::Browse;
    const Case cases[] = {
        {search, 0, 0, 5, 0, true, 0, 140, "搜索图块"},
        {search, 0, 0, 5, 0, false, 0, 140, "未找到匹配的图块"},
        {search, 0, 0, 5, 1, false, 0, 434, "图块加载中，请稍候"},
        {search, 0, 0, 5, 2, false, 0, 364, "网络中断，请检查后重试"},
        {search, 0, 0, 5, 3, false, 0, 140, "未找到匹配的图块"},
        {search, 0, 0, 5, 2, false, 4, -1, ""},
        {browse, 0, 0, 5, 0, false, 0, 0, "最近使用为空"},
        {browse, 3, 0, 5, 0, false, 0, 210, "暂无图块"},
        {browse, 1, 0, 0, 0, false, 0, 552, "本地收藏与云端不一致，是否同步替换云端数据？"},
        {browse, 1, 0, 1, 0, false, 0, 434, "加载中，请稍候..."},
        {browse, 1, 0, 2, 0, false, 0, 434, "同步中，请稍候..."},
        {browse, 1, 0, 3, 0, false, 0, 364, "加载失败，请连接网络后重试"},
        {browse, 1, 0, 4, 0, false, 0, 364, "同步失败，请连接网络后重试"},
        {browse, 1, 0, -1, 0, false, 0, 70, "收藏为空"},
        {browse, 1, 0, 7, 0, false, 0, -1, ""},
        {browse, 3, 2, 5, 0, false, 0, -1, ""},
    };
    // The same table is checked at both scales, so the choice of placeholder and its spriteX must
    // not depend on the display scale.
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        for (const Case& c : cases) {
            PanelState state;
            state.panelMode = c.mode;
            state.currentTab = c.tab;
            state.categoryCount = c.count;
            state.favouritesSyncState = c.sync;
            state.searchState = c.search;
            state.searchIdle = c.idle;
            // PlaceholderFor takes the same bundle as PaintPanel, with the panel size, result
            // count and running flag false.
            const Placeholder placeholder = PlaceholderFor({state, Scaled(755), Scaled(454), c.results, false});
            EXPECT_EQ(placeholder.spriteX, c.spriteX) << c.text;
            EXPECT_EQ(placeholder.text, QString::fromUtf8(c.text));
        }
    }
}

TEST(PanelPainterTest, PlaceholderTextAndSpriteLandInTheirBoxes)
{
    struct Case {
        int tab;
        int sync;
        QPoint spriteAt;
        QRect line;  // design units, (left, top, right, bottom); right 0 means W
    };
    // The first two rows use a design-unit box for the text line; the third, a full-width line
    // with right 0, checks a text that is centred across the whole panel.
    const Case cases[] = {
        {0, 5, QPoint(353, 169), QRect(QPoint(322, 240), QPoint(454, 269))},
        {4, 5, QPoint(352, 158), QRect(QPoint(352, 233), QPoint(422, 253))},
        {1, -1, QPoint(352, 158), QRect(QPoint(0, 228), QPoint(0, 248))},
    };
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        for (const Case& c : cases) {
            PanelState state;
            state.currentTab = c.tab;
            state.favouritesSyncState = c.sync;
            const Painted p = Paint(state);
            // The sprite box is 70 x 70 design units from its top-left corner, and any accent-blue
            // pixel inside it counts as the sprite being there.
            const QRect sprite(Scaled(c.spriteAt.x()), Scaled(c.spriteAt.y()), Scaled(70), Scaled(70));
            EXPECT_TRUE(test::HasColour(p.image, sprite, kAccentBlue)) << c.tab;
            // A full-width line runs from x 1 to W - 2, inside the one-pixel frame; its bottom is
            // one pixel less than the scaled design bottom.
            const QRect line = c.line.right() == 0
                ? QRect(QPoint(1, Scaled(c.line.top())), QPoint(p.width - 2, Scaled(c.line.bottom()) - 1))
                : DesignRect(c.line.left(), c.line.top(), c.line.right(), c.line.bottom());
            // The darkest pixel in the line must be exactly kTextLight, so any darker ink in the
            // box fails the check.
            EXPECT_EQ(test::Darkest(p.image, line), kTextLight) << c.tab;
            // Nothing of the line spills below its box.
            EXPECT_EQ(test::Darkest(p.image, QRect(line.left(), line.bottom() + 1, line.width(), Scaled(8))), Qt::white);
        }
    }
}

// The new-content mark carries a red dot; resampled at other scales it is red-ish, not exact.
bool HasRed(const QImage& image, const QRect& area)
{
    // It scans the area with its edges included and stops at the first pixel that is strongly red
    // with low green and blue; an empty area finds nothing.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() < 130 && c.blue() < 130)
                return true;
    return false;
}

// It is true only when the darkest pixel in the area equals the ink exactly, so a darker ink
// elsewhere in the area makes it false.
bool HasInk(const QImage& image, const QRect& area, const QColor& ink)
{
    return test::Darkest(image, area) == ink;
}

TEST(PanelPainterTest, StatusStripLines)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        const QRect hint = DesignRect(645, 427, 750, 447);
        const QRect nameLine = DesignRect(49, 427, 530, 447);

        // A block name during a download: "正在下载" and the name, but not the double-click hint.
        PanelState state;
        state.statusBlockName = QStringLiteral("餐桌");
        // Download state 1, with a pending library and a requested download, stands for a download
        // that is running.
        state.downloadState = 1;
        state.pendingLibraries << QStringLiteral("家具");
        state.downloadRequested = true;
        QImage image = Paint(state).image;
        EXPECT_TRUE(HasInk(image, DesignRect(572, 428, 640, 448), kTextDark));
        EXPECT_TRUE(HasInk(image, nameLine, kTextDark));
        // The strip left of the name box, from 10 to 49, holds a dark label in front of the block
        // name.
        EXPECT_TRUE(HasInk(image, DesignRect(10, 427, 49, 447), kTextDark));
        EXPECT_FALSE(test::HasColour(image, hint, kAccentBlue));

        // The same name while idle shows the hint in blue.
        state.downloadState = 0;
        EXPECT_TRUE(HasInk(Paint(state).image, hint, kAccentBlue));
        // Once downloadShown is set, the idle hint disappears again although the download state is
        // still 0.
        state.downloadShown = true;
        EXPECT_FALSE(test::HasColour(Paint(state).image, hint, kAccentBlue));

        // Finished and failed lines carry their marks.
        state = PanelState();
        state.downloadState = 2;
        image = Paint(state).image;
        // In state 2 the text sits at the right end, with a blue mark in the 14 x 14 box at 676,
        // 432; state 3 has a longer text from 625 and no blue mark.
        EXPECT_TRUE(HasInk(image, DesignRect(696, 428, 748, 448), kTextDark));
        EXPECT_TRUE(test::HasColour(image, QRect(Scaled(676), Scaled(432), Scaled(14), Scaled(14)), kAccentBlue));
        state.downloadState = 3;
        image = Paint(state).image;
        EXPECT_TRUE(HasInk(image, DesignRect(625, 428, 750, 448), kTextDark));
        EXPECT_FALSE(test::HasColour(image, QRect(Scaled(676), Scaled(432), Scaled(14), Scaled(14)), kAccentBlue));
    }
}

TEST(PanelPainterTest, ResultCountHighlightsTheNumber)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        PanelState state;
        state.panelMode = PanelMode::Search;
        // The widths are measured with the panel font, so the probe boxes follow "共" and "11"
        // exactly at each scale.
        const QFontMetrics metrics(UiFont(FontNormal));
        const int left = Scaled(10);
        const int top = Scaled(427);
        const int height = Scaled(447) - top;
        const int prefix = metrics.horizontalAdvance(QStringLiteral("共"));
        const int digits = metrics.horizontalAdvance(QStringLiteral("11"));
        const QImage image = Paint(state, 11).image;
        // One pixel is taken off each side of the glyph runs, so anti-aliased edges where "共"
        // meets the digits do not bleed into the neighbouring check.
        EXPECT_EQ(test::Darkest(image, QRect(left, top, prefix - 1, height)), kTextDark);
        // Thin digits may not cover a whole pixel: their darkest pixel is blue, not grey.
        const QColor digitInk = test::Darkest(image, QRect(left + prefix + 1, top, digits - 2, height));
        EXPECT_GT(digitInk.blue() - digitInk.red(), 150) << digitInk.name().toStdString();
        EXPECT_EQ(test::Darkest(image, QRect(left + prefix + digits + 1, top, Scaled(60), height)), kTextDark);
        // With results and no download, the tip stands on the right.
        EXPECT_TRUE(HasInk(image, DesignRect(510, 427, 745, 447), kAccentBlue));

        // Not while the newest search runs, nor before the first one.
        EXPECT_EQ(test::Darkest(Paint(state, 11, true).image, QRect(left, top, Scaled(80), height)), kStripGrey);
        // Before the first search (searchIdle) with 0 results, the count area shows only strip
        // grey.
        state.searchIdle = true;
        EXPECT_EQ(test::Darkest(Paint(state, 0).image, QRect(left, top, Scaled(80), height)), kStripGrey);
    }
}

TEST(PanelPainterTest, NewContentLineEndsWithItsMarkBeforeTheButton)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        PanelState state;
        state.tabs = QStringList{QStringLiteral("最近使用"), QStringLiteral("我的收藏"), QStringLiteral("家具")};
        state.currentTab = 2;
        state.categoryCount = 3;
        state.updateAvailable = true;
        const QImage image = Paint(state).image;
        const QString text = QStringLiteral("家具有新内容，");
        const double s = CurrentDisplayScale().scaleFactor;
        const int textWidth = QFontMetrics(UiFont(FontNormal)).horizontalAdvance(text);
        // Worked numbers: at 1.28, 695 s = 889.6 and 20 s = 25.6, so markX = 864 - textWidth; at
        // scale 1 it is 675 - textWidth; the doubles are truncated only once, after the
        // subtraction.
        const int markX = static_cast<int>(695 * s - textWidth - 20 * s);
        EXPECT_TRUE(HasRed(image, QRect(markX, Scaled(430), Scaled(16), Scaled(16))));
        // The text ends at Scaled(695) - 1, with its right edge set just before the button.
        EXPECT_TRUE(HasInk(image, QRect(QPoint(Scaled(695) - textWidth, Scaled(428)), QPoint(Scaled(695) - 1, Scaled(448) - 1)), kTextDark));
        state.tabs.clear();  // the current tab is no valid tab: no line
        EXPECT_FALSE(HasRed(Paint(state).image, QRect(markX, Scaled(430), Scaled(16), Scaled(16))));
    }
}

TEST(PanelPainterTest, HighlightPiecesSplitAtEveryKeyword)
{
    struct Case {
        const char* text;
        const char* keyword;
        QStringList pieces;
    };
    // Pieces alternate plain and keyword, starting with plain: a text that starts with the keyword
    // gets a leading empty piece, a text that ends with it gets no trailing one, no match or an
    // empty keyword gives the text whole, and an empty text gives no pieces.
    const Case cases[] = {
        {"共11条结果", "11", {"共", "11", "条结果"}},
        {"11", "11", {"", "11"}},
        {"a11b11", "11", {"a", "11", "b", "11"}},
        {"1111", "11", {"", "11", "", "11"}},
        {"共3条结果", "11", {"共3条结果"}},
        {"共3条结果", "", {"共3条结果"}},
        {"", "11", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HighlightPieces(QString::fromUtf8(c.text), QString::fromUtf8(c.keyword)), c.pieces) << c.text;
}

} // namespace
} // namespace blockdock
