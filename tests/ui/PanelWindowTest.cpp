// The panel window around a real controller: its controls and their places, and how keys and
// presses reach the controller.

#include "PanelWindowFixture.h"

#include "DesignRect.h"
#include "DataRoot.h"
#include "PanelIds.h"
#include "ShowList.h"
#include "controls/ScrollBarEx.h"
#include "controls/SkinButton.h"
#include "grid/DWGListView.h"
#include "grid/ThumbnailDelegate.h"
#include "tabs/ClassListCtrl.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QFile>
#include <QEventLoop>
#include <QKeyEvent>
#include <QToolTip>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace blockdock {
namespace {

TEST(PanelWindowTest, WindowAndControlsAtTheirPlaces)
{
    struct Case {
        QSize screen;
        QSize window;
        QRect close, feedback, statistics, edit, manage, progress;
    };
    const Case cases[] = {
        {QSize(1600, 1200), QSize(755, 454), QRect(731, 7, 16, 16), QRect(661, 7, 55, 16), QRect(606, 7, 55, 16),
         QRect(38, 43, 545, 17), QRect(12, 386, 87, 28), QRect(644, 435, 102, 7)},
        // 1.28: W - 24 is trunc(966 - 30.72) = 935, not 966 - 30.
        {QSize(1920, 1080), QSize(966, 581), QRect(935, 8, 20, 20), QRect(845, 8, 71, 21), QRect(775, 8, 70, 21),
         QRect(48, 55, 698, 21), QRect(15, 494, 111, 35), QRect(824, 556, 130, 9)},
    };
    for (const Case& c : cases) {
        test::PanelWindow panel(c.screen);
        EXPECT_EQ(panel.window->size(), c.window);
        EXPECT_EQ(panel.window->windowTitle(), QStringLiteral("Plinthos-Casa"));
        EXPECT_TRUE(panel.window->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(panel.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(panel.place(kCloseButton), c.close);
        EXPECT_EQ(panel.place(kFeedbackButton), c.feedback);
        EXPECT_EQ(panel.place(kStatisticsButton), c.statistics);
        EXPECT_EQ(panel.place(kSearchEdit), c.edit);
        EXPECT_EQ(panel.place(kManageLibrariesButton), c.manage);
        EXPECT_EQ(panel.place(kPackageProgressBar), c.progress);
    }
}

TEST(PanelWindowTest, ControlsStartAsTheTableSays)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    for (const int id : {kCloseButton, kFeedbackButton, kStatisticsButton, kManageLibrariesButton, kTabList, kThumbnailGrid})
        EXPECT_TRUE(window.isControlVisible(id)) << id;
    for (const int id : {kSearchEdit, kClearSearchButton, kSearchButton, kBackButton, kAddBlockButton, kNewFolderButton,
             kDeleteBlockButton, kShareFavouritesButton, kEmptyAddBlockButton, kDownloadLibraryButton, kReplaceButton,
             kKeepButton, kRetryButton, kUpdateNowButton, kPackageProgressBar, kSearchResultList})
        EXPECT_FALSE(window.isControlVisible(id)) << id;
    EXPECT_FALSE(window.control(kDeleteBlockButton)->isEnabled());
    EXPECT_EQ(static_cast<CSkinButton*>(window.control(kDownloadLibraryButton))->text(), QStringLiteral("下载图库"));
    EXPECT_EQ(static_cast<CSkinButton*>(window.control(kNewFolderButton))->skinStyle(), 4);
}

TEST(PanelWindowTest, PressOnTheTopStripMovesTheWindow)
{
    struct Case {
        QSize screen;
        int y;
        bool moves;
    };
    // The strip ends at 30 s, compared with fractions: 38 still moves the window at 1.28.
    for (const Case& c : {Case{QSize(1600, 1200), 29, true}, Case{QSize(1600, 1200), 30, false},
                          Case{QSize(1920, 1080), 38, true}, Case{QSize(1920, 1080), 39, false}}) {
        test::PanelWindow panel(c.screen);
        panel.window->show();
        QTest::mousePress(panel.window.get(), Qt::LeftButton, {}, QPoint(Scaled(300), c.y));
        EXPECT_EQ(QWidget::mouseGrabber() == panel.window.get(), c.moves) << c.y;
        QTest::mouseRelease(panel.window.get(), Qt::LeftButton, {}, QPoint(Scaled(300), c.y));
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }
}

TEST(PanelWindowTest, WholeLibraryBoxOpensTheSearchBarAndTypingShowsTheClearButton)
{
    test::PanelWindow panel(QSize(1920, 1080));
    CBlockdockDlg& window = *panel.window;
    window.show();
    QTest::mouseClick(&window, Qt::LeftButton, {}, DesignRect(13, 42, 106, 65).center());
    panel.timers.advance(10);
    EXPECT_EQ(panel.controller->state().panelMode, PanelMode::Search);
    EXPECT_TRUE(window.isControlVisible(kSearchEdit));
    EXPECT_TRUE(window.hasFocus(kSearchEdit));
    EXPECT_FALSE(window.isControlVisible(kClearSearchButton));

    // Text as a keyboard without an input method delivers it.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("钢琴"));
    QApplication::sendEvent(window.control(kSearchEdit), &typed);
    EXPECT_EQ(window.searchText(), QStringLiteral("钢琴"));
    EXPECT_TRUE(window.isControlVisible(kClearSearchButton));
    QTest::mouseClick(window.control(kClearSearchButton), Qt::LeftButton);
    EXPECT_TRUE(window.searchText().isEmpty());
    EXPECT_FALSE(window.isControlVisible(kClearSearchButton));

    // Back in browse mode the hidden edit no longer takes what is typed.
    panel.timers.advance(500);
    QTest::mouseClick(window.control(kBackButton), Qt::LeftButton);
    EXPECT_EQ(panel.controller->state().panelMode, PanelMode::Browse);
    EXPECT_FALSE(window.hasFocus(kSearchEdit));
    EXPECT_NE(window.focusWidget(), window.control(kSearchEdit));
}

TEST(PanelWindowTest, PanelKeysComeBeforeTheControls)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    panel.controller->initialise();
    panel.timers.advance(2000);
    window.show();
    panel.controller->setMode(PanelMode::Search);
    QWidget* edit = window.control(kSearchEdit);
    QTest::keyClicks(edit, QStringLiteral("chair"));

    // Two Enters 300 ms apart run one search; one 500 ms later runs the next, the first having
    // finished.
    panel.search.finished = true;
    panel.key(edit, Qt::Key_Return);
    panel.timers.advance(300);
    panel.key(edit, Qt::Key_Enter);
    EXPECT_EQ(panel.search.started.size(), 1);
    panel.timers.advance(200);
    panel.key(edit, Qt::Key_Return);
    EXPECT_EQ(panel.search.started.size(), 2);

    // Enter elsewhere runs nothing; Escape never closes the panel.
    window.control(kSearchEdit)->clearFocus();
    panel.timers.advance(1000);
    panel.key(&window, Qt::Key_Return);
    panel.key(&window, Qt::Key_Escape);
    EXPECT_EQ(panel.search.started.size(), 2);
    EXPECT_TRUE(window.isVisible());

    // Ctrl+F5 leaves search mode; Ctrl+Tab hides the panel, which keeps running.
    panel.key(edit, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(panel.controller->state().panelMode, PanelMode::Browse);
    panel.key(&window, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST(PanelWindowTest, PointerOverTheTabsOrTheGridGivesThemTheKeyboard)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    for (const int id : {kThumbnailGrid, kTabList}) {
        auto* list = static_cast<QAbstractScrollArea*>(window.control(id));
        // A move with no button pressed, as the pointer passes over.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        EXPECT_TRUE(window.hasFocus(id)) << id;
    }
    // Not while hidden.
    window.showControl(kThumbnailGrid, false);
    auto* grid = static_cast<QAbstractScrollArea*>(window.control(kThumbnailGrid));
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    EXPECT_TRUE(window.hasFocus(kTabList));
}

// Counts the paints of a widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Runs the event loop as the program does, waiting for events when there are none.
void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(PanelWindowTest, ChangedStateIsPaintedWithoutARepaintRequest)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    RunEventLoop(50);
    PaintCounter counter(window);
    RunEventLoop(50);
    EXPECT_EQ(counter.paints, 0) << "nothing changed";
    // A worker's progress changes the state; nobody asks for a repaint.
    panel.controller->state().downloadState = 3;
    RunEventLoop(50);
    EXPECT_GE(counter.paints, 1);
}

// Item 0 of a library with an ad shows what the window's ad source gives, and follows it when
// the ads change.
TEST(PanelWindowTest, TheGridsAdTileComesFromTheAdSource)
{
    test::PanelWindow panel(QSize(1600, 1200));
    const QString root = GetLibraryRoot();
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/Kitchen/Sinks"));
    QFile(root + QStringLiteral("/Kitchen/Sinks/Sink.dwg")).open(QIODevice::WriteOnly);
    WriteShowList(root, {{QStringLiteral("Kitchen"), {}}});
    panel.ads.withAd << QStringLiteral("Kitchen");
    QString caption = QStringLiteral("厨房特惠");
    PanelState& state = panel.controller->state();
    panel.window->setAdTileSource([&]() -> std::optional<CBlockdockDlg::AdTile> {
        if (state.gridItems.empty() || !state.gridItems.front().adTile)
            return std::nullopt;
        QImage picture(40, 24, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return CBlockdockDlg::AdTile{caption, picture};
    });
    panel.controller->initialise();
    panel.timers.advance(2000);
    state.pendingOpenPath = QStringLiteral("/Kitchen");
    panel.controller->openPendingPath();
    panel.timers.advance(2000);

    const auto* grid = static_cast<const QAbstractItemView*>(panel.window->control(kThumbnailGrid));
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), caption);
    EXPECT_EQ(grid->model()->index(1, 0).data().toString(), QStringLiteral("Sink"));
    caption = QStringLiteral("厨房新品");
    panel.window->refreshAdTile();
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), caption);
}

// A grid of 400 blocks and a tab list of 15 tabs both scroll, so both show their skinned bar.
// When the panel then hides them (an empty tab, a library not downloaded, the search), no bar
// stays floating over the panel, and showing them again brings the bars back.
TEST(PanelWindowTest, SkinnedBarsShowOnlyWithTheirScrollableLists)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    auto* grid = static_cast<CDWGListView*>(window.control(kThumbnailGrid));
    auto* tabs = static_cast<CClassListCtrl*>(window.control(kTabList));
    QStringList paths;
    QStringList names;
    for (int i = 0; i < 400; ++i)
        paths << QStringLiteral("/nonexistent/%1.dwg").arg(i);
    for (int i = 0; i < 15; ++i)
        names << QStringLiteral("图库%1").arg(i);
    grid->SetPaths(paths);
    tabs->setTabs(names);
    RunEventLoop(50);
    const auto shownBars = [&] {
        int shown = 0;
        for (const CScrollBarEx* skin : window.findChildren<CScrollBarEx*>())
            shown += skin->isVisible() ? 1 : 0;
        return shown;
    };
    ASSERT_EQ(shownBars(), 2);

    window.showControl(kThumbnailGrid, false);
    EXPECT_EQ(shownBars(), 1) << "the grid's bar went with the grid";
    window.showControl(kTabList, false);
    EXPECT_EQ(shownBars(), 0) << "the tab list's bar went with the tab list";
    window.showControl(kThumbnailGrid, true);
    window.showControl(kTabList, true);
    RunEventLoop(50);
    EXPECT_EQ(shownBars(), 2);
    grid->SetPaths({});
    RunEventLoop(50);
    EXPECT_EQ(shownBars(), 1) << "an empty grid has nothing to scroll";
}

// Enter on the grid asks for the insert of its selected block exactly as a double-click on the
// picture does; the panel's own Enter handling never sees it.
TEST(PanelWindowTest, EnterOnTheGridInsertsTheSelectedBlock)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    QApplication::setActiveWindow(&window);
    auto* grid = static_cast<CDWGListView*>(window.control(kThumbnailGrid));
    grid->SetPaths({QStringLiteral("/nonexistent/a.dwg"), QStringLiteral("/nonexistent/b.dwg")});
    QApplication::processEvents();
    std::vector<Message> posted;
    panel.pump.setHandler([&](const Message& message) {
        posted.push_back(message);
        return 0;
    });
    grid->selectItem(1);
    ASSERT_TRUE(grid->hasFocus());
    panel.pump.drain();
    posted.clear();
    panel.key(grid, Qt::Key_Return);
    panel.pump.drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].id, UM_PANEL_ACTION);
    EXPECT_EQ(posted[0].wParam, 3u);
    EXPECT_EQ(posted[0].lParam, 1);
}

// A right press moves the grid's selection as a left press does, and the status line's name
// follows it.
TEST(PanelWindowTest, StatusLineNameFollowsARightPressOnTheGrid)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    PanelState& state = panel.controller->state();
    const QStringList titles{QStringLiteral("Coffee table 1200"), QStringLiteral("Coffee table 1400")};
    QStringList paths;
    for (const QString& title : titles) {
        paths << QStringLiteral("/nowhere/") + title + QStringLiteral(".dwg");
        state.gridItems.push_back({false, title, paths.back(), {}});
    }
    window.fillGrid(paths);
    auto* grid = static_cast<CDWGListView*>(window.control(kThumbnailGrid));
    QApplication::processEvents();
    const auto press = [&](Qt::MouseButton button, int item) {
        const QPoint at = ThumbnailCell::At(grid->itemRect(item).value()).picture.center();
        QTest::mouseClick(grid->viewport(), button, {}, at);
        panel.pump.drain();
    };
    press(Qt::LeftButton, 0);
    EXPECT_EQ(state.statusBlockName, titles[0]);
    press(Qt::RightButton, 1);
    EXPECT_EQ(window.selectedGridItem(), 1);
    EXPECT_EQ(state.statusBlockName, titles[1]);
}

// At the folder limit the new-folder button is greyed but says why: its tooltip gives the limit,
// and a press still runs its command, which gives the notice. While the whole panel waits, as
// during a request, it does neither.
TEST(PanelWindowTest, GreyedNewFolderButtonSaysWhy)
{
    test::PanelWindow panel(QSize(1600, 1200));
    CBlockdockDlg& window = *panel.window;
    window.show();
    window.showControl(kNewFolderButton, true);
    auto* button = static_cast<CSkinButton*>(window.control(kNewFolderButton));
    const auto hover = [&] {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const auto click = [&] {
        panel.favourites.commands.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        panel.pump.drain();
        return panel.favourites.commands;
    };
    EXPECT_EQ(click(), std::vector<int>{kNewFolderButton});
    EXPECT_EQ(hover(), QString()) << "no reason while it works";

    window.enableControl(kNewFolderButton, false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(hover(), QStringLiteral("已达到分类上限"));
    EXPECT_EQ(click(), std::vector<int>{kNewFolderButton});

    window.enablePanel(false);
    EXPECT_EQ(hover(), QString());
    EXPECT_TRUE(click().empty());
    window.enablePanel(true);

    window.enableControl(kNewFolderButton, true);
    EXPECT_EQ(hover(), QString());
    QToolTip::hideText();
}

} // namespace
} // namespace blockdock
