/*
 * Drives ShareDialog through its states: the choosing layout at two screen scales, the kind
 * drop-down, a success that waits for its pause, a failure followed by a retry, and a request
 * still running when the dialog closes. HeldShare supplies the share function. Each call blocks on
 * a condition variable until the test calls answer, so the test decides when the worker finishes
 * and can inspect the dialog mid-run. Bar finds the progress control by its object name. As the
 * checks below show, shareResult reads -1 while a run is open, 1 after success and 0 after
 * failure.
 */
#include "DialogTestSupport.h"
#include "UiTestSupport.h"

#include "DesignRect.h"
#include "controls/ProgressCtrlOwner.h"
#include "favourites/ShareDialog.h"
#include "favourites/ShareSelComboBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace blockdock {
namespace {

// The kinds the dialog offers; the first is the one chosen when the dialog opens, as the first
// test checks.
const QStringList kKinds{QStringLiteral("家具"), QStringLiteral("门窗")};

CProgressCtrlOwner* Bar(QWidget* dialog)
{
    return dialog->findChild<CProgressCtrlOwner*>(QStringLiteral("progress"));
}

// A share request the test answers when it wants.
class HeldShare {
public:
    // Each call of the returned function counts a start, then blocks until a release from answer
    // or the destructor's closing. A release given before the call begins is kept in released_, so
    // answering right after Press still lets a later worker through. The function captures this,
    // so the HeldShare must outlive every worker that runs it.
    std::function<bool()> function()
    {
        return [this] {
            std::unique_lock<std::mutex> hold(lock_);
            ++started_;
            changed_.notify_all();
            ++waiting_;
            changed_.wait(hold, [this] { return released_ > 0 || closing_; });
            --waiting_;
            // Consumes a single release, so a second call (as after a retry) blocks until its own
            // answer; a wake from closing alone consumes nothing.
            if (released_ > 0)
                --released_;
            // Also wakes the destructor, which waits for waiting_ to reach zero.
            changed_.notify_all();
            return answer_;
        };
    }
    // Sets the value the next released call returns and adds one release, waking any call already
    // waiting.
    void answer(bool ok)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        answer_ = ok;
        ++released_;
        changed_.notify_all();
    }
    int started()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return started_;
    }
    // Lets a worker still waiting go, so none outlives the test.
    ~HeldShare()
    {
        std::unique_lock<std::mutex> hold(lock_);
        closing_ = true;
        changed_.notify_all();
        // Blocks until every worker inside the wait has left it, so none reads the members after
        // they are gone.
        changed_.wait(hold, [this] { return waiting_ == 0; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int started_ = 0;
    int waiting_ = 0;
    int released_ = 0;
    bool closing_ = false;
    bool answer_ = false;
};

// The second case's numbers are the first's times 1.28, rounded down: 120 becomes 153, 7 becomes 8
// and 232 becomes 296.
TEST(ShareDialog, ChoosingStateControlsAndKinds)
{
    struct Case {
        int screenWidth, screenHeight;
        QSize dialog;
        QRect share, cancel, close, bar;
    } cases[] = {
        {1600, 1200, {250, 354}, {65, 275, 120, 24}, {65, 309, 120, 24}, {226, 7, 16, 16}, {33, 232, 182, 7}},
        {1920, 1080, {320, 453}, {83, 352, 153, 30}, {83, 395, 153, 30}, {289, 8, 20, 20}, {42, 296, 232, 8}},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, since the sizes and places checked below differ between
        // the two screens.
        test::UseScreen(c.screenWidth, c.screenHeight);
        ShareDialog dialog(nullptr, kKinds, [] { return true; });
        dialog.show();
        EXPECT_EQ(dialog.size(), c.dialog);
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::ShareId)->geometry(), c.share);
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CancelId)->geometry(), c.cancel);
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CloseId)->geometry(), c.close);
        EXPECT_EQ(Bar(&dialog)->geometry(), c.bar);
        EXPECT_FALSE(Bar(&dialog)->isVisible());
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::ShareId)->text(), QStringLiteral("分享"));
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CancelId)->text(), QStringLiteral("取消"));
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::ShareId)->skinStyle(), 50);
        EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CancelId)->skinStyle(), 51);
        EXPECT_FALSE(dialog.sharing());
        EXPECT_EQ(dialog.shareKind(), kKinds[0]);

        // Samples the rendering: the frame colour at the left edge, the kind box's grey edge, dark
        // text inside the box, and ink in the two bands above it.
        const QImage image = test::Render(dialog);
        EXPECT_EQ(image.pixelColor(0, 100), skin::kFrameGrey);
        const QRect kindBox = DesignRect(77, 214, 171, 238);
        EXPECT_EQ(image.pixelColor(kindBox.left(), kindBox.center().y()), QColor(153, 153, 153));
        EXPECT_TRUE(test::Near(image.pixelColor(Scaled(161), Scaled(226)), QColor(0x88, 0x88, 0x88)));
        // The kind in the box, the invitation above it.
        EXPECT_EQ(test::Darkest(image, DesignRect(84, 214, 152, 238)), QColor(Qt::black));
        EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(0, 128, 250, 168))).isEmpty());
        EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(0, 180, 250, 212))).isEmpty());
    }
}

TEST(ShareDialog, KindBoxHoverAndChoice)
{
    test::UseScreen(1600, 1200);
    ShareDialog dialog(nullptr, kKinds, [] { return true; });
    dialog.show();
    const QRect kindBox = DesignRect(77, 214, 171, 238);
    // Sent straight to the dialog, so hover is set without a real pointer; the event carries the
    // local point and its global position.
    QMouseEvent move(QEvent::MouseMove, kindBox.center(), dialog.mapToGlobal(kindBox.center()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    EXPECT_TRUE(dialog.hoverKind());
    EXPECT_EQ(test::Render(dialog).pixelColor(kindBox.left(), kindBox.center().y()), skin::kAccentBlue);

    // A click on the box drops the kind list. Clicking its second row picks kKinds[1] and folds
    // the list away.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, kindBox.center());
    auto* list = dialog.findChild<ShareSelComboBox*>();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->itemHeight(), 20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dialog.shareKind(), kKinds[1]);
    EXPECT_FALSE(list->isVisible());
}

TEST(ShareDialog, SuccessWaitsForThePauseThenShowsDoneAtAHundred)
{
    test::UseScreen(1600, 1200);
    HeldShare share;
    // A pause longer than the test: the answer alone does not end the run.
    ShareDialog held(nullptr, kKinds, share.function(), {1, 60000});
    held.show();
    test::Press(&held, ShareDialog::ShareId);
    EXPECT_TRUE(held.sharing());
    EXPECT_EQ(held.shareResult(), -1);
    EXPECT_TRUE(Bar(&held)->isVisible());
    EXPECT_FALSE(test::ButtonById(&held, ShareDialog::ShareId)->isVisible());
    // Waits until the worker is inside the share function, so the creep is watched while the
    // request is held.
    ASSERT_TRUE(test::WaitFor([&] { return share.started() == 1; }));
    // The creep stops at 20 while the request runs.
    ASSERT_TRUE(test::WaitFor([&] { return Bar(&held)->pos() == 20; }));
    EXPECT_EQ(held.progressCount(), 20);
    share.answer(true);
    // Gives the worker time to return and the dialog time to hear of it. The result stays -1 and
    // the button keeps its first text because the long pause has not run out.
    QTest::qWait(50);
    EXPECT_EQ(held.shareResult(), -1);
    EXPECT_EQ(test::ButtonById(&held, ShareDialog::CancelId)->text(), QStringLiteral("取消"));

    HeldShare quick;
    // With a short pause the answer ends the run: the bar goes to 100 and the cancel button takes
    // its closing text.
    ShareDialog dialog(nullptr, kKinds, quick.function(), {1, 5});
    dialog.show();
    test::Press(&dialog, ShareDialog::ShareId);
    // May come before the worker has started; HeldShare keeps the release, so the call returns as
    // soon as it is made.
    quick.answer(true);
    ASSERT_TRUE(test::WaitFor([&] { return dialog.shareResult() == 1; }));
    EXPECT_EQ(Bar(&dialog)->pos(), 100);
    EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CancelId)->text(), QStringLiteral("关闭"));
    EXPECT_FALSE(test::ButtonById(&dialog, ShareDialog::ShareId)->isVisible());
    const QImage image = test::Render(dialog);
    // The thanks replace the invitation; the success mark and text share the status line.
    EXPECT_TRUE(test::InkBounds(image.copy(DesignRect(2, 128, 70, 140))).isEmpty());
    EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(0, 188, 250, 228))).isEmpty());
}

TEST(ShareDialog, FailureOffersShareAgainWhichCreepsFromFiveAgain)
{
    test::UseScreen(1920, 1080);
    HeldShare share;
    ShareDialog dialog(nullptr, kKinds, share.function(), {1, 5});
    dialog.show();
    test::Press(&dialog, ShareDialog::ShareId);
    ASSERT_TRUE(test::WaitFor([&] { return Bar(&dialog)->pos() == 20; }));
    // A false answer ends the run with result 0. The bar stays where the creep stopped.
    share.answer(false);
    ASSERT_TRUE(test::WaitFor([&] { return dialog.shareResult() == 0; }));
    CSkinButton* again = test::ButtonById(&dialog, ShareDialog::ShareId);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->text(), QStringLiteral("重新分享"));
    EXPECT_EQ(test::ButtonById(&dialog, ShareDialog::CancelId)->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(Bar(&dialog)->isVisible());
    EXPECT_EQ(Bar(&dialog)->pos(), 20);

    // Pressing again resets the count to 5 before any event runs. It starts a second call of the
    // share function, which blocks for its own answer.
    test::Press(&dialog, ShareDialog::ShareId);
    EXPECT_EQ(dialog.shareResult(), -1);
    EXPECT_EQ(dialog.progressCount(), 5);
    ASSERT_TRUE(test::WaitFor([&] { return share.started() == 2; }));
    // The creep restarts from 5, so the bar is seen below 20 before the second answer.
    ASSERT_TRUE(test::WaitFor([&] { return Bar(&dialog)->pos() < 20; }));
    share.answer(true);
    ASSERT_TRUE(test::WaitFor([&] { return dialog.shareResult() == 1; }));
}

TEST(ShareDialog, AWorkerThatAnswersAfterTheDialogClosedIsHarmless)
{
    test::UseScreen(1600, 1200);
    HeldShare share;
    {
        ShareDialog dialog(nullptr, kKinds, share.function());
        // Cancel is pressed while the worker is still blocked. The dialog ends rejected and is
        // destroyed at the closing brace.
        const int result = test::RunModal(dialog, [&share](QDialog& shown) {
            test::Press(&shown, ShareDialog::ShareId);
            ASSERT_TRUE(test::WaitFor([&] { return share.started() == 1; }));
            test::Press(&shown, ShareDialog::CancelId);
        });
        EXPECT_EQ(result, QDialog::Rejected);
    }
    // Releases the worker only after the dialog is gone; the wait lets anything it queued run.
    // share is declared outside the block so it outlives both the dialog and the worker.
    share.answer(true);
    QTest::qWait(50);
}

} // namespace
} // namespace blockdock
