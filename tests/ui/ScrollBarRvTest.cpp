/*
 * Tests CScrollBarRv, a custom vertical bar that paints a rounded thumb and emits scrolled with a
 * code for each action. The fixture places a 6 x 540 bar in an owner widget with a pointing-hand
 * cursor and sets the range to 0 to 100 with a page of 10. A signal spy records the codes, and
 * helpers send presses, releases and moves at x = 3. The tests pin the thumb's size and offset,
 * the step each zone takes, right-press jumps, drag tracking, hover colour, the cursor, and the
 * repeat while an arrow is held.
 */
#include "UiTestSupport.h"
#include "controls/ScrollBarRv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

const QColor kThumb(175, 175, 175);
const QColor kThumbLit(200, 200, 200);

// A 6 x 540 bar in its owner, as the library chooser has it.
class ScrollBarRvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseScreen(1600, 1200);
        owner = std::make_unique<QWidget>();
        owner->resize(100, 600);
        // The cursor passed in is the one the arrow zones show on hover.
        bar = new CScrollBarRv(owner.get(), QCursor(Qt::PointingHandCursor));
        bar->setGeometry(0, 0, 6, 540);
        // SetScrollState takes minimum, maximum, page and position in that order.
        bar->SetScrollState(0, 100, 10, 0);
        reports = std::make_unique<QSignalSpy>(bar, &CScrollBarRv::scrolled);
    }

    std::vector<int> codes() const
    {
        std::vector<int> out;
        for (const QList<QVariant>& report : *reports)
            out.push_back(report.first().toInt());
        return out;
    }

    void press(Qt::MouseButton button, int y) { QTest::mousePress(bar, button, {}, QPoint(3, y)); }
    void release(int y) { QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(3, y)); }
    void move(int y, Qt::MouseButtons buttons = Qt::NoButton)
    {
        // Builds the move event directly so that the held buttons travel with it.
        QMouseEvent event(QEvent::MouseMove, QPointF(3, y), bar->mapToGlobal(QPointF(3, y)), Qt::NoButton, buttons, {});
        QApplication::sendEvent(bar, &event);
    }

    std::unique_ptr<QWidget> owner;
    CScrollBarRv* bar = nullptr;
    std::unique_ptr<QSignalSpy> reports;
};

TEST_F(ScrollBarRvTest, ThumbLengthAndOffset)
{
    struct Case {
        const char* name;
        int minimum, maximum, page, position, height;
        bool visible;
        QRect thumb;
    } cases[] = {
        {"page 10 of 100 on 540", 0, 100, 10, 0, 540, true, QRect(0, 20, 6, 50)},
        {"drawn 225 lower at the middle", 0, 100, 10, 50, 540, true, QRect(0, 245, 6, 50)},
        {"at the end", 0, 100, 10, 100, 540, true, QRect(0, 470, 6, 50)},
        {"a range below the page counts the page in", 0, 5, 10, 0, 540, true, QRect(0, 20, 6, 333)},
        {"never shorter than 10", 0, 10000, 10, 0, 540, true, QRect(0, 20, 6, 10)},
        {"no thumb below 56 pixels", 0, 100, 10, 0, 50, true, QRect()},
        {"hidden without a range", 0, 0, 10, 0, 540, false, QRect()},
        {"an offset minimum", 50, 150, 10, 100, 540, true, QRect(0, 245, 6, 50)},
    };
    owner->show();
    for (const Case& c : cases) {
        bar->resize(6, c.height);
        bar->SetScrollState(c.minimum, c.maximum, c.page, c.position);
        EXPECT_EQ(bar->isVisible(), c.visible) << c.name;
        if (c.visible) {
            // An empty thumb rect is normalised to QRect() so that the no-thumb case compares
            // equal.
            EXPECT_EQ(bar->thumbRect().isEmpty() ? QRect() : bar->thumbRect(), c.thumb) << c.name;
        }
    }
}

TEST_F(ScrollBarRvTest, PaintsARoundedGreyThumbOnWhite)
{
    bar->SetScrollState(0, 100, 10, 50);
    const QImage image = test::Render(*bar);
    // At position 50 the thumb covers rows 245 to 295, so row 270 is inside it and row 100 is bare
    // track.
    EXPECT_EQ(image.pixelColor(3, 270), kThumb);
    EXPECT_EQ(image.pixelColor(3, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(3, 10), QColor(Qt::white));  // the arrow zones are blank
    EXPECT_NE(image.pixelColor(0, 245), kThumb);           // rounded corner
}

TEST_F(ScrollBarRvTest, LeftPressStepsByZone)
{
    struct Case {
        const char* name;
        int position;
        int y;
        int expected;
        std::vector<int> codes;
    } cases[] = {
        {"line down", 50, 530, 65, {1}},
        {"line down stops at the maximum", 95, 530, 100, {1}},
        {"line down at the maximum does nothing", 100, 530, 100, {}},
        {"line up", 50, 5, 35, {0}},
        {"line up stops at the minimum", 5, 5, 0, {0}},
        {"line up at the minimum does nothing", 0, 5, 0, {}},
        {"page up from the track above the thumb", 50, 100, 41, {2}},
        {"page up stops at the minimum", 5, 22, 0, {2}},
        {"page down from the track below the thumb", 50, 400, 59, {3}},
        {"page down stops at the maximum", 95, 500, 100, {3}},
        {"a click on the thumb only reports where it lies", 50, 270, 50, {4}},
    };
    for (const Case& c : cases) {
        bar->SetScrollState(0, 100, 10, c.position);
        reports->clear();
        press(Qt::LeftButton, c.y);
        release(c.y);
        EXPECT_EQ(bar->position(), c.expected) << c.name;
        EXPECT_EQ(codes(), c.codes) << c.name;
    }
}

TEST_F(ScrollBarRvTest, RightPressJumps)
{
    struct Case {
        const char* name;
        int y;
        int expected;
        int code;
    } cases[] = {
        {"bottom", 530, 100, 7},
        {"top", 5, 0, 6},
        // (y - 25 - 20) * 100 / 450
        {"track below the thumb", 400, 78, 4},
        {"track above the thumb", 100, 12, 4},
    };
    for (const Case& c : cases) {
        bar->SetScrollState(0, 100, 10, 40);
        reports->clear();
        press(Qt::RightButton, c.y);
        EXPECT_EQ(bar->position(), c.expected) << c.name;
        EXPECT_EQ(codes(), std::vector<int>{c.code}) << c.name;
    }
}

TEST_F(ScrollBarRvTest, DraggingTracksThenReportsTheFinalPosition)
{
    // The thumb is lit while grabbed. The grab offset is kept, so the thumb's centre stays 5 above
    // the pointer.
    bar->SetScrollState(0, 100, 10, 0);  // thumb 20..70, centre 45
    press(Qt::LeftButton, 50);            // grabbed 5 below the centre
    EXPECT_EQ(bar->thumbColour(), kThumbLit);
    move(50 + 90, Qt::LeftButton);        // centre at 135: (135 - 45) * 100 / 450 = 20
    EXPECT_EQ(bar->position(), 20);
    // Dragging far below the track clamps the position to the maximum.
    move(2000, Qt::LeftButton);
    EXPECT_EQ(bar->position(), 100);
    release(50 + 225);                    // centre at 270: (270 - 45) * 100 / 450 = 50
    EXPECT_EQ(bar->position(), 50);
    // Each drag move reports 5, and the release reports 4 with the final position.
    EXPECT_EQ(codes(), (std::vector<int>{5, 5, 4}));
    EXPECT_EQ(bar->thumbColour(), kThumb);
    move(300);
    EXPECT_TRUE(reports->size() == 3) << "moves after the release only hover";
}

TEST_F(ScrollBarRvTest, LeavingEndsADragWithoutReport)
{
    // Row 30 is on the thumb, so this starts a drag. The Leave event must end it, and the later
    // release and moves must report nothing.
    press(Qt::LeftButton, 30);
    move(100, Qt::LeftButton);
    reports->clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(bar->thumbColour(), kThumb);
    release(200);
    move(300, Qt::LeftButton);
    EXPECT_TRUE(codes().empty());
}

TEST_F(ScrollBarRvTest, HoverLightsTheThumbAndArrowZonesShowTheOwnersCursor)
{
    bar->SetScrollState(0, 100, 10, 0);
    // Row 40 is over the thumb: it lights up and the cursor is a plain arrow. Both arrow zones
    // show the owner's cursor instead.
    move(40);
    EXPECT_EQ(bar->thumbColour(), kThumbLit);
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);
    move(200);
    EXPECT_EQ(bar->thumbColour(), kThumb);
    move(530);
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    move(10);
    EXPECT_EQ(bar->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(codes().empty());
}

TEST_F(ScrollBarRvTest, HeldArrowRepeatsItsStepUntilReleased)
{
    // A range of 1000 keeps the repeated steps clear of the maximum.
    bar->SetScrollState(0, 1000, 10, 0);
    press(Qt::LeftButton, 530);
    QElapsedTimer waited;
    waited.start();
    // Waits up to 10 seconds for the repeat to produce 3 line-down reports.
    while (reports->size() < 3 && waited.elapsed() < 10000)
        QTest::qWait(20);
    release(530);
    const int afterRelease = bar->position();
    QTest::qWait(300);
    EXPECT_EQ(codes(), (std::vector<int>{1, 1, 1}));
    // Three steps of 15 give 45. Waiting 300 ms after the release must leave the position
    // unchanged, so the repeat has stopped.
    EXPECT_EQ(afterRelease, 45);
    EXPECT_EQ(bar->position(), afterRelease);
}

} // namespace
} // namespace blockdock
