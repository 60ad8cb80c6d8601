/*
 * Checks the tab list that the panel places at its left edge, at scale 1 (1600 x 1200) and scale
 * 1.28 (1920 x 1080). Each test builds a TabListFixture, which sizes a panel widget, puts a
 * CClassListCtrl in it with the panel's six first tabs, and shows it. The tests then drive the
 * list through setTabs, setTabMarker, selectTab and mouse, key or leave events. They check its
 * look by comparing rendered pixels, counting ink, or recording the text runs the list paints.
 * They check its behaviour through selectedTab, hoverRow, repainted regions and the messages taken
 * from the fixture's posted queue.
 */
#include "../TextRecorder.h"
#include "../UiTestSupport.h"
#include "../../support/PixelDifference.h"
#include "PanelIds.h"
#include "TabsTestSupport.h"
#include "controls/ScrollBarEx.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"
#include "tabs/ClassListCtrl.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace blockdock {
namespace {

using test::Darkest;
using test::Render;
using test::UseScreen;

// Both plain and hovered row text use this colour. Hover differs only in weight.
const QColor kRowText(90, 91, 91);

// The first two entries are the fixed tabs, whose icons ignore their markers.
const QStringList kTabs = {QStringLiteral("最近使用"), QStringLiteral("我的收藏"), QStringLiteral("厨房卫浴"),
    QStringLiteral("家具"), QStringLiteral("门窗"), QStringLiteral("灯具")};

struct Screen {
    int width, height;
};
// These are scale 1 and scale 1.28, as the suite's scale names give them.
const Screen kScreens[] = {{1600, 1200}, {1920, 1080}};

// The tab list where the panel puts it, shown, with the panel's six first tabs.
struct TabListFixture {
    // UseScreen runs before any Scaled call, so the panel and list sizes below use this screen's
    // scale.
    explicit TabListFixture(Screen screen, const QStringList& tabs = kTabs)
    {
        UseScreen(screen.width, screen.height);
        panel = std::make_unique<QWidget>();
        panel->resize(Scaled(755), Scaled(454));
        // The list has the panel as its Qt parent, so deleting the panel deletes the list. That is
        // why `list` is a plain pointer.
        list = new CClassListCtrl(panel.get(), posted.pump);
        list->setGeometry(Scaled(1), Scaled(76), Scaled(132), Scaled(295));
        list->setTabs(tabs);
        panel->show();
        // Handles the pending show and layout events so that item rectangles and the scroll bar
        // are in place before a test reads them.
        QApplication::processEvents();
    }

    // A row's column rectangle in the list's own coordinates, as Render(list) shows it.
    QRect rowRect(int row) const
    {
        // visualItemRect is in viewport coordinates. Mapping it into the list's own coordinates
        // and using the fixed column width gives the rectangle as Render(list) draws it.
        const QRect visual = list->visualItemRect(list->item(row));
        return QRect(list->viewport()->mapTo(list, visual.topLeft()), QSize(CClassListCtrl::ColumnWidth(), visual.height()));
    }
    QRect iconRect(int row) const
    {
        // The icon sits 5 units right and 7 units down from the row's corner, and is 15 units
        // square.
        return QRect(rowRect(row).topLeft() + QPoint(Scaled(5), Scaled(7)), QSize(Scaled(15), Scaled(15)));
    }
    QRect textRect(int row) const { return rowRect(row).adjusted(Scaled(28), 0, 0, 0); }
    // This stays in viewport coordinates, which is what the QTest mouse calls on the viewport
    // expect.
    QPoint rowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }

    void moveTo(QPoint viewportPos)
    {
        // No button is down, so the list takes this as hovering, not dragging.
        QMouseEvent move(QEvent::MouseMove, viewportPos, list->viewport()->mapToGlobal(viewportPos), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }

    test::PostedMessages posted;
    std::unique_ptr<QWidget> panel;
    CClassListCtrl* list = nullptr;
};

// The sprite drawn over white into the icon's place, to compare pixel for pixel.
QImage ExpectedIcon(const QRect& target, int x)
{
    // White is the background the list draws under an icon, so any difference left is only
    // rasterising.
    QImage expected(target.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    QPainter p(&expected);
    // Draws the 16-pixel sprite cell at column x, scaled into the target's size as the list scales
    // it.
    DrawSkin(p, QRect(QPoint(0, 0), target.size()), SpriteRect(x, 88, 16));
    return expected;
}

// Pixels darker than the light edge of anti-aliasing: more of them for bold text.
int InkCount(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 160;
    return count;
}

TEST(ClassListCtrl, RowsAreTrunc28ScaledPlusOneHigh)
{
    const struct {
        Screen screen;
        int rowHeight;
    } cases[] = {{{1600, 1200}, 29}, {{1920, 1080}, 36}};
    for (const auto& c : cases) {
        TabListFixture fixture(c.screen);
        for (int row : {0, 1, 5}) {
            const QRect visual = fixture.list->visualItemRect(fixture.list->item(row));
            EXPECT_EQ(visual.height(), c.rowHeight) << c.screen.width;
            // Rows are packed from the top with no gap, so row 5 starts at 5 × 29 = 145 at scale
            // 1.
            EXPECT_EQ(visual.top(), row * c.rowHeight) << c.screen.width;
        }
    }
}

TEST(ClassListCtrl, IconFollowsRowMarkerAndSelection)
{
    for (const Screen& screen : kScreens) {
        TabListFixture fixture(screen);
        // The two fixed tabs keep their own icons whatever marker they are given.
        const int markers[] = {kMarkerNotDownloaded, kMarkerUpdate, kMarkerNormal, kMarkerUpdate, kMarkerNotDownloaded, 7};
        // These are the expected sprite columns per row. Marker 7, which no named marker matches,
        // falls back to the same column (96) as kMarkerNormal in row 2.
        const int pairX[] = {0, 32, 96, 224, 256, 96};
        for (int row = 0; row < 6; ++row)
            fixture.list->setTabMarker(row, markers[row]);
        for (int selected = 0; selected < 6; ++selected) {
            fixture.list->selectTab(selected);
            const QImage image = Render(*fixture.list);
            for (int row = 0; row < 6; ++row) {
                const QRect target = fixture.iconRect(row);
                // A selected row's sprite is the cell 16 pixels to the right of its unselected
                // one, for example 96 becomes 112.
                const int x = pairX[row] + (row == selected ? 16 : 0);
                EXPECT_LE(test::LargestPixelDifference(image.copy(target), ExpectedIcon(target, x)), test::kRasterTolerance)
                    << "scale " << screen.width << " row " << row << " selected " << selected;
            }
        }
    }
}

// setTabs with the same list still resets the state: the selection goes to -1 and every marker
// back to normal.
TEST(ClassListCtrl, NewTabsClearMarkersAndSelection)
{
    TabListFixture fixture(kScreens[0]);
    fixture.list->setTabMarker(3, kMarkerUpdate);
    fixture.list->selectTab(3);
    fixture.list->setTabs(kTabs);
    QApplication::processEvents();
    EXPECT_EQ(fixture.list->selectedTab(), -1);
    EXPECT_EQ(fixture.list->tabMarker(3), kMarkerNormal);
    const QImage image = Render(*fixture.list);
    // Column 96 is the normal-marker icon, which confirms that the earlier update marker on row 3
    // is gone.
    EXPECT_LE(test::LargestPixelDifference(image.copy(fixture.iconRect(3)), ExpectedIcon(fixture.iconRect(3), 96)),
              test::kRasterTolerance);
}

// With six tabs, valid rows are 0 to 5. Markers for 6 and -1 are ignored and leave the selection
// alone, but selecting row 6 clears the selection.
TEST(ClassListCtrl, RowsOutsideTheListAreIgnoredOrDeselect)
{
    TabListFixture fixture(kScreens[0]);
    fixture.list->selectTab(2);
    fixture.list->setTabMarker(6, kMarkerUpdate);
    fixture.list->setTabMarker(-1, kMarkerUpdate);
    EXPECT_EQ(fixture.list->selectedTab(), 2);
    fixture.list->selectTab(6);
    EXPECT_EQ(fixture.list->selectedTab(), -1);
}

TEST(ClassListCtrl, TextColourAndWeightShowSelectionAndHover)
{
    for (const Screen& screen : kScreens) {
        TabListFixture fixture(screen);
        // Rows 2 and 3 have texts of the same width, so their ink can be compared.
        fixture.list->setTabs({kTabs[0], kTabs[1], QStringLiteral("家具"), QStringLiteral("门窗"), QStringLiteral("灯具")});
        fixture.list->selectTab(2);
        fixture.moveTo(fixture.rowCentre(3));
        // Asserted so that the colour and weight checks below never run against a different
        // hovered row.
        ASSERT_EQ(fixture.list->hoverRow(), 3);
        const QImage image = Render(*fixture.list);
        const QRect selected = fixture.textRect(2), hovered = fixture.textRect(3), plain = fixture.textRect(4);
        // Darkest picks the strongest ink colour in the area, so antialiased edges do not decide
        // the result.
        EXPECT_EQ(Darkest(image, selected), skin::kAccentBlue) << screen.width;
        EXPECT_EQ(Darkest(image, hovered), kRowText) << screen.width;
        EXPECT_EQ(Darkest(image, plain), kRowText) << screen.width;
        // Hover changes weight, not colour. Bold text leaves more dark pixels than the plain row
        // beside it.
        EXPECT_GT(InkCount(image, hovered), InkCount(image, plain)) << "hover is bold, scale " << screen.width;

        // Text starts 28 units in and is centred in the row's height.
        const QRect ink = test::InkBounds(image.copy(plain));
        // textRect already starts 28 units in, so an ink left of 0 to 2 means the text begins
        // within two pixels of that inset.
        EXPECT_GE(ink.left(), 0);
        EXPECT_LE(ink.left(), 2);
        // Comparing top + bottom with height − 1 checks, at doubled scale, that the ink's centre
        // is within one pixel of the row's centre.
        EXPECT_LE(std::abs((ink.top() + ink.bottom()) - (plain.height() - 1)), 2) << screen.width;
    }
}

// A library name too long for its row is cut inside it, keeping its start and its end, never
// clipped at the list's edge; one that fits is drawn whole.
TEST(ClassListCtrl, LongNamesAreCutInsideTheirRow)
{
    for (const Screen& screen : kScreens) {
        TabListFixture fixture(screen);
        const QString longName = QStringLiteral("Office and meeting room furniture 2024");
        fixture.list->setTabs({kTabs[0], kTabs[1], QStringLiteral("Office"), longName});
        // The cut is checked with the short and the long row selected in turn, since selection
        // changes how a row is drawn.
        for (const int selected : {2, 3}) {
            fixture.list->selectTab(selected);
            test::TextRecordingDevice device(fixture.list->size());
            device.render(*fixture.list);
            QStringList drawn;
            for (const test::DrawnText& text : device.texts) {
                drawn << text.text;
                // The extra half pixel allows for fractional text extents.
                EXPECT_LE(text.extent.right(), fixture.list->viewport()->width() + 0.5) << text.text.toStdString();
            }
            // Exactly one text run per tab proves the long name is drawn as a single cut string,
            // not split or clipped.
            ASSERT_EQ(drawn.size(), 4);
            EXPECT_EQ(drawn[2], QStringLiteral("Office"));
            EXPECT_TRUE(drawn[3].startsWith(QStringLiteral("Office")) && drawn[3].contains(QStringLiteral("..."))
                        && drawn[3].endsWith(QStringLiteral("2024")))
                << drawn[3].toStdString();
        }
    }
}

TEST(ClassListCtrl, LeftPressOnARowPostsTheRowAndSelectsIt)
{
    for (const Screen& screen : kScreens) {
        TabListFixture fixture(screen);
        fixture.list->selectTab(0);
        // Selection changes on the press itself, before the release.
        QTest::mousePress(fixture.list->viewport(), Qt::LeftButton, {}, fixture.rowCentre(4));
        EXPECT_EQ(fixture.list->selectedTab(), 4);
        QTest::mouseRelease(fixture.list->viewport(), Qt::LeftButton, {}, fixture.rowCentre(4));
        // The action goes out with code 21 and the row index. take() also empties the queue for
        // the next check.
        EXPECT_EQ(fixture.posted.take(), (std::vector<Message>{{UM_PANEL_ACTION, 21, 4}})) << screen.width;
    }
}

// Up and Down move to the neighbouring tab as a press on it would; they stop at either end, and
// other keys leave the tab alone.
TEST(ClassListCtrl, ArrowKeysMoveBetweenTabs)
{
    TabListFixture fixture(kScreens[0]);
    fixture.list->selectTab(1);
    struct Step {
        Qt::Key key;
        int selected;
        std::vector<Message> posted;
    } steps[] = {
        {Qt::Key_Down, 2, {{UM_PANEL_ACTION, 21, 2}}},
        {Qt::Key_Up, 1, {{UM_PANEL_ACTION, 21, 1}}},
        {Qt::Key_Up, 0, {{UM_PANEL_ACTION, 21, 0}}},
        {Qt::Key_Up, 0, {}},
        {Qt::Key_Right, 0, {}},
        {Qt::Key_End, 0, {}},
    };
    for (const Step& step : steps) {
        QTest::keyClick(fixture.list, step.key);
        EXPECT_EQ(fixture.list->selectedTab(), step.selected) << step.key;
        EXPECT_EQ(fixture.posted.take(), step.posted) << step.key;
    }
    // selectTab posts nothing itself, so an empty queue after Down shows that Down at the last row
    // (5) did nothing.
    fixture.list->selectTab(5);
    QTest::keyClick(fixture.list, Qt::Key_Down);
    EXPECT_EQ(fixture.list->selectedTab(), 5);
    EXPECT_EQ(fixture.posted.take(), std::vector<Message>{});
}

TEST(ClassListCtrl, PressesThatWouldNotReachThePanelLeaveTheSelection)
{
    TabListFixture fixture(kScreens[1]);
    fixture.list->selectTab(2);
    // One row height below the last row's centre falls under the sixth and last tab, outside every
    // row.
    const QPoint belowLast = fixture.rowCentre(5) + QPoint(0, CClassListCtrl::RowHeight());
    QTest::mouseClick(fixture.list->viewport(), Qt::LeftButton, {}, belowLast);
    QTest::mouseClick(fixture.list->viewport(), Qt::RightButton, {}, fixture.rowCentre(4));
    // Dragging from the selected row over others does not move the selection either.
    QTest::mousePress(fixture.list->viewport(), Qt::LeftButton, {}, fixture.rowCentre(2));
    // The left button is held during this move, so the list sees a drag from row 2 to row 4.
    QMouseEvent drag(QEvent::MouseMove, QPointF(fixture.rowCentre(4)), fixture.list->viewport()->mapToGlobal(QPointF(fixture.rowCentre(4))),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(fixture.list->viewport(), &drag);
    QTest::mouseRelease(fixture.list->viewport(), Qt::LeftButton, {}, fixture.rowCentre(4));
    EXPECT_EQ(fixture.list->selectedTab(), 2);
    // The only message comes from the press on row 2. A press on the row that is already selected
    // still posts its action.
    EXPECT_EQ(fixture.posted.take(), (std::vector<Message>{{UM_PANEL_ACTION, 21, 2}}));
}

TEST(ClassListCtrl, HoverAndMarkersRedrawTheirRows)
{
    TabListFixture fixture(kScreens[0]);
    QRegion painted;
    // Adds up every region the viewport is asked to paint. It returns false so the paint still
    // happens.
    struct Recorder : QObject {
        explicit Recorder(QRegion& region) : region(region) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
        QRegion& region;
    } recorder(painted);
    fixture.list->viewport()->installEventFilter(&recorder);
    const auto visual = [&](int row) { return fixture.list->visualItemRect(fixture.list->item(row)); };

    fixture.moveTo(fixture.rowCentre(2));
    QApplication::processEvents();
    EXPECT_EQ(fixture.list->hoverRow(), 2);
    EXPECT_TRUE(painted.contains(visual(2)));

    painted = QRegion();
    // The pointer moves a few pixels but stays inside row 2.
    fixture.moveTo(fixture.rowCentre(2) + QPoint(3, 1));  // same row: nothing to redraw
    QApplication::processEvents();
    EXPECT_TRUE(painted.isEmpty());

    fixture.moveTo(fixture.rowCentre(4));
    QApplication::processEvents();
    EXPECT_EQ(fixture.list->hoverRow(), 4);
    EXPECT_TRUE(painted.contains(visual(2)));
    EXPECT_TRUE(painted.contains(visual(4)));
    // Only the rows that lose or gain hover are redrawn. Row 3, though between them, is not.
    EXPECT_FALSE(painted.contains(visual(3)));

    painted = QRegion();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(fixture.list->viewport(), &leave);
    QApplication::processEvents();
    // Leaving the viewport clears hover to -1 and redraws the row that had it.
    EXPECT_EQ(fixture.list->hoverRow(), -1);
    EXPECT_TRUE(painted.contains(visual(4)));

    // A new marker redraws its row as well.
    painted = QRegion();
    fixture.list->setTabMarker(5, kMarkerUpdate);
    QApplication::processEvents();
    EXPECT_TRUE(painted.contains(visual(5)));
    fixture.list->viewport()->removeEventFilter(&recorder);
}

TEST(ClassListCtrl, SelectingScrollsTheRowIntoViewUnderTheSkinnedBar)
{
    QStringList many = kTabs;
    // 36 tabs is more than the 295-unit list height can show, so the list gets a scroll bar.
    for (int i = 0; i < 30; ++i)
        many << QStringLiteral("图库%1").arg(i);
    for (const Screen& screen : kScreens) {
        TabListFixture fixture(screen, many);
        fixture.list->selectTab(30);
        QApplication::processEvents();
        EXPECT_TRUE(fixture.list->viewport()->rect().contains(fixture.list->visualItemRect(fixture.list->item(30))));

        QScrollBar* bar = fixture.list->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // The skinned bar is a direct child of the panel, not of the list. It must sit exactly
        // over the native bar, as the bar's position mapped into panel coordinates.
        const auto skins = fixture.panel->findChildren<CScrollBarEx*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(skins.size(), 1);
        EXPECT_TRUE(skins[0]->isVisible());
        EXPECT_EQ(skins[0]->geometry(), QRect(fixture.panel->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size()));
        // The column still fits beside the bar.
        EXPECT_GE(fixture.list->viewport()->width(), CClassListCtrl::ColumnWidth()) << screen.width;
    }
}

} // namespace
} // namespace blockdock
