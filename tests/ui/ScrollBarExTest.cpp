/*
 * Tests CScrollBarEx, a skin widget placed in the panel over a list's vertical scroll bar. Mouse
 * input passes through the skin, so the real bar still gets it. ListWithSkin builds the panel and
 * list, attaches the skin, shows everything and calls Follow once after events are processed. Each
 * test then checks the skin's placement, its visibility, or its painted thumb as the list scrolls,
 * hides, moves, resizes or empties.
 */
#include "UiTestSupport.h"
#include "controls/ScrollBarEx.h"

#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

const QColor kThumb(199, 200, 205);

struct ListWithSkin {
    // listHeight and rows decide whether the list needs a scroll bar. For example, 2 rows in 300
    // pixels need none.
    explicit ListWithSkin(int listHeight, int rows)
    {
        panel.resize(300, 400);
        list = new QListWidget(&panel);
        list->setGeometry(10, 20, 200, listHeight);
        for (int i = 0; i < rows; ++i)
            list->addItem(QStringLiteral("图块 %1").arg(i));
        skin.Attach(list);
        panel.show();
        // Processing events first lets the list lay out and show its bar before Follow places the
        // skin over it.
        QApplication::processEvents();
        skin.Follow();
    }

    // Members initialise in declaration order, so this runs UseScreen before panel is constructed.
    bool appReady = (test::UseScreen(1600, 1200), true);  // before the first widget
    QWidget panel;
    QListWidget* list;
    CScrollBarEx skin;
};

TEST(ScrollBarEx, LiesOverTheListsBarWithoutTakingTheMouse)
{
    ListWithSkin fixture(300, 100);
    QScrollBar* bar = fixture.list->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(fixture.skin.isVisible());
    EXPECT_EQ(fixture.skin.parentWidget(), &fixture.panel);
    // The skin's geometry is the bar's top-left corner mapped into panel coordinates, with the
    // bar's own size.
    EXPECT_EQ(fixture.skin.geometry(), QRect(fixture.panel.mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size()));
    EXPECT_TRUE(fixture.skin.testAttribute(Qt::WA_TransparentForMouseEvents));
    // Because the skin is transparent for mouse events, childAt at its centre returns the real bar
    // underneath.
    EXPECT_EQ(fixture.panel.childAt(fixture.skin.geometry().center()), bar);
}

TEST(ScrollBarEx, DrawsAWhiteTrackAndAThumbThatFollowsTheBar)
{
    ListWithSkin fixture(300, 100);
    const int w = fixture.skin.width();
    const int h = fixture.skin.height();
    QImage top = test::Render(fixture.skin);
    // The rightmost column stays white near both ends, which shows the track drawn across the
    // bar's full height.
    EXPECT_EQ(top.pixelColor(w - 1, h - 2), QColor(Qt::white));
    EXPECT_EQ(top.pixelColor(w - 1, 1), QColor(Qt::white));
    // The thumb is drawn at its pieces' own width at the left edge, near the top of the track.
    EXPECT_EQ(top.pixelColor(2, 20), kThumb);
    EXPECT_EQ(top.pixelColor(2, h - 20), QColor(Qt::white));

    // Scrolling to the maximum must move the painted thumb from near the top to near the bottom.
    fixture.list->verticalScrollBar()->setValue(fixture.list->verticalScrollBar()->maximum());
    const QImage bottom = test::Render(fixture.skin);
    EXPECT_EQ(bottom.pixelColor(2, 20), QColor(Qt::white));
    EXPECT_EQ(bottom.pixelColor(2, h - 20), kThumb);
}

TEST(ScrollBarEx, ShortListGetsNoThumb)
{
    // A 45-pixel list still has a scroll bar but no room for a thumb, so only the white track is
    // painted.
    ListWithSkin fixture(45, 100);
    ASSERT_TRUE(fixture.skin.isVisible());
    const QImage image = test::Render(fixture.skin);
    EXPECT_FALSE(test::HasColour(image, image.rect(), kThumb));
    EXPECT_EQ(image.pixelColor(1, image.height() / 2), QColor(Qt::white));
}

TEST(ScrollBarEx, HiddenWhileTheListHasNoBar)
{
    ListWithSkin fixture(300, 2);
    EXPECT_FALSE(fixture.skin.isVisible());
}

// A hidden list never repaints, so the skin follows the list's own changes: hidden with the list
// or when it can no longer scroll, and over the bar again when it can, at once.
TEST(ScrollBarEx, ShowsExactlyWhileTheListIsVisibleAndScrollable)
{
    ListWithSkin fixture(300, 100);
    QScrollBar* bar = fixture.list->verticalScrollBar();
    ASSERT_TRUE(fixture.skin.isVisible());
    const auto overTheBar = [&] {
        return fixture.skin.geometry() == QRect(fixture.panel.mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size());
    };

    // Hiding takes effect at once. Showing again needs an event pass before the skin reappears.
    fixture.list->hide();
    EXPECT_FALSE(fixture.skin.isVisible()) << "hidden with the list";
    fixture.list->show();
    QApplication::processEvents();
    EXPECT_TRUE(fixture.skin.isVisible()) << "shown again with the list";

    // A move is followed without an event pass, but a resize needs one.
    fixture.list->move(40, 60);
    EXPECT_TRUE(overTheBar()) << "moved with the list";
    fixture.list->resize(200, 250);
    QApplication::processEvents();
    EXPECT_TRUE(overTheBar()) << "resized with the list";

    // An empty range hides the skin. After restoring a range and showing the bar, the skin shows
    // again immediately.
    bar->setRange(0, 0);
    EXPECT_FALSE(fixture.skin.isVisible()) << "nothing to scroll";
    bar->setRange(0, 500);
    bar->show();
    EXPECT_TRUE(fixture.skin.isVisible()) << "scrollable again";

    fixture.list->clear();
    QApplication::processEvents();
    EXPECT_FALSE(fixture.skin.isVisible()) << "emptied";
}

} // namespace
} // namespace blockdock
