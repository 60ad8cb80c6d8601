// The panel window around a real controller: its controls and their places, and how keys and
// presses reach the controller.

#include "PanelWindowFixture.h"

#include "DesignRect.h"
#include "PanelIds.h"
#include "controls/SkinButton.h"

#include <QAbstractScrollArea>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
} // namespace blockdock
