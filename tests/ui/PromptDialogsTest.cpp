/*
 * Drives the skinned prompt dialog, its modal wait helper and the prompt service through their
 * modal loops. RunPrompt queues a zero-delay timer before ShowPrompt blocks. Once the dialog is
 * up, the timer inspects it and clicks a button, and that click ends the loop and returns the
 * answer. The tests check button geometry at two scales, button texts and styles, and that only
 * the OK button answers true. Other tests check where the message lines and frame colours are
 * painted, that waitModally keeps processing events between ticks, and that the service's ask()
 * returns the same answer.
 */
#include "UiTestSupport.h"
#include "DomodalDlg.h"
#include "PopTipDlg.h"
#include "SkinPromptService.h"
#include "controls/SkinButton.h"
#include "controls/SkinColours.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

CSkinButton* Button(QWidget* dialog, int id)
{
    // Finds the dialog's child button whose id matches. It returns nullptr when no child has that
    // id.
    for (CSkinButton* button : dialog->findChildren<CSkinButton*>())
        if (button->id() == id)
            return button;
    return nullptr;
}

// Runs inspect on the prompt once it is up, then presses the button with the given id.
bool RunPrompt(CPopTipDlg& dialog, int pressId, const std::function<void(CPopTipDlg&)>& inspect = {})
{
    // The timer fires only after ShowPrompt has entered its event loop, so inspect sees the dialog
    // laid out and shown. The click then closes the dialog.
    QTimer::singleShot(0, &dialog, [&dialog, pressId, inspect] {
        if (inspect)
            inspect(dialog);
        QTest::mouseClick(Button(&dialog, pressId), Qt::LeftButton);
    });
    return dialog.ShowPrompt();
}

struct Layout {
    QSize dialog;
    QRect ok;
    // Also empty when the cancel button exists but is not visible.
    QRect cancel;  // empty: hidden
    QRect close;
};

TEST(PopTipDlg, ButtonLayoutPerScaleAndButtonCount)
{
    struct Case {
        const char* name;
        int screenWidth, screenHeight;
        bool twoButtons;
        Layout expected;
    } cases[] = {
        {"one button at 1", 1600, 1200, false, {{347, 183}, {133, 138, 80, 24}, {}, {323, 7, 16, 16}}},
        {"two buttons at 1", 1600, 1200, true, {{347, 183}, {74, 138, 80, 24}, {184, 138, 80, 24}, {323, 7, 16, 16}}},
        // trunc(267 * 1.28) / 2 = 170; the close button at trunc(444 - 30.72) = 413.
        {"one button at 1.28", 1920, 1080, false, {{444, 234}, {170, 176, 102, 30}, {}, {413, 8, 20, 20}}},
        {"two buttons at 1.28", 1920, 1080, true, {{444, 234}, {94, 176, 102, 30}, {235, 176, 102, 30}, {413, 8, 20, 20}}},
    };
    for (const Case& c : cases) {
        test::UseScreen(c.screenWidth, c.screenHeight);
        CPopTipDlg dialog(nullptr);
        // A cancel text alone never shows the cancel button.
        dialog.SetupPrompt(QStringLiteral("Plinthos"), c.twoButtons, QStringLiteral("下载失败，请重试"), QString(),
            QStringLiteral("确定"), QStringLiteral("取消"));
        Layout seen;
        // Pressing OK only closes the dialog. All geometry is captured inside inspect, while the
        // dialog is still shown.
        RunPrompt(dialog, CPopTipDlg::OkId, [&seen](CPopTipDlg& shown) {
            seen.dialog = shown.size();
            seen.ok = Button(&shown, CPopTipDlg::OkId)->geometry();
            CSkinButton* cancel = Button(&shown, CPopTipDlg::CancelId);
            // A hidden cancel button records an empty rect, so the one-button cases expect {}.
            seen.cancel = cancel->isVisible() ? cancel->geometry() : QRect();
            seen.close = Button(&shown, CPopTipDlg::CloseId)->geometry();
        });
        EXPECT_EQ(seen.dialog, c.expected.dialog) << c.name;
        EXPECT_EQ(seen.ok, c.expected.ok) << c.name;
        EXPECT_EQ(seen.cancel, c.expected.cancel) << c.name;
        EXPECT_EQ(seen.close, c.expected.close) << c.name;
    }
}

TEST(PopTipDlg, ButtonsAndTheirStyles)
{
    test::UseScreen(1600, 1200);
    CPopTipDlg dialog(nullptr);
    dialog.SetupPrompt(QStringLiteral("收藏图块"), true, QStringLiteral("此位置包含同名图块"), QStringLiteral("是否替换"),
        QStringLiteral("替换"), QStringLiteral("取消"));
    RunPrompt(dialog, CPopTipDlg::OkId, [](CPopTipDlg& shown) {
        EXPECT_EQ(Button(&shown, CPopTipDlg::OkId)->text(), QStringLiteral("替换"));
        // Style 50 for OK and 51 for cancel are the prompt's two button looks. The close button
        // uses strip style 3 with the 16-unit sprite at 160, 88.
        EXPECT_EQ(Button(&shown, CPopTipDlg::OkId)->skinStyle(), 50);
        EXPECT_EQ(Button(&shown, CPopTipDlg::CancelId)->text(), QStringLiteral("取消"));
        EXPECT_EQ(Button(&shown, CPopTipDlg::CancelId)->skinStyle(), 51);
        EXPECT_EQ(Button(&shown, CPopTipDlg::CloseId)->skinStyle(), 3);
        EXPECT_EQ(Button(&shown, CPopTipDlg::CloseId)->skinIcon(), SpriteRect(160, 88, 16));
    });
}

TEST(PopTipDlg, OnlyTheConfirmingButtonAnswersOk)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        int press;
        bool ok;
    } cases[] = {
        {"confirm", CPopTipDlg::OkId, true},
        {"cancel", CPopTipDlg::CancelId, false},
        {"close", CPopTipDlg::CloseId, false},
    };
    for (const Case& c : cases) {
        CPopTipDlg dialog(nullptr);
        dialog.SetupPrompt(QStringLiteral("删除文件夹"), true, QStringLiteral("确定要删除该收藏夹所有图块么？"), QString(),
            QStringLiteral("删除"), QStringLiteral("取消"));
        // Only the OK press returns true. Cancel and the close box both return false.
        EXPECT_EQ(RunPrompt(dialog, c.press), c.ok) << c.name;
    }
}

TEST(PopTipDlg, UnconfiguredButtonsGetNoTextOrPlace)
{
    test::UseScreen(1600, 1200);
    CPopTipDlg dialog(nullptr);
    // Without SetupPrompt, only the close button is pressed, because the OK and cancel buttons
    // carry no text and keep the default position 0, 0.
    RunPrompt(dialog, CPopTipDlg::CloseId, [](CPopTipDlg& shown) {
        EXPECT_TRUE(Button(&shown, CPopTipDlg::OkId)->text().isEmpty());
        EXPECT_EQ(Button(&shown, CPopTipDlg::OkId)->pos(), QPoint(0, 0));
        EXPECT_EQ(Button(&shown, CPopTipDlg::CancelId)->pos(), QPoint(0, 0));
    });
}

// The message lines' ink, below the title strip and above the buttons.
QRect MessageInk(CPopTipDlg& dialog)
{
    QImage image = test::Render(dialog);
    // Crops 2 pixels off each side so the frame does not count as ink. The crop runs from the
    // scaled title-strip bottom (31) down to the scaled top of the button row (130), then
    // translates the box back into dialog coordinates.
    const int top = Scaled(31);
    return test::InkBounds(image.copy(2, top, image.width() - 4, Scaled(130) - top)).translated(2, top);
}

TEST(PopTipDlg, OneLineSitsInTheMiddleAndTwoLinesAboveAndBelowIt)
{
    test::UseScreen(1600, 1200);
    CPopTipDlg oneLine(nullptr);
    oneLine.SetupPrompt(QStringLiteral("插入图块"), false, QStringLiteral("文件未下载，请稍后"), QString(),
        QStringLiteral("确定"), QString());
    const QRect one = MessageInk(oneLine);
    ASSERT_FALSE(one.isEmpty());
    // A single line must fall between rows 76 and 96 and be centred within 2 pixels of half the
    // 347-pixel width.
    EXPECT_GE(one.top(), 76);
    EXPECT_LT(one.bottom(), 96);
    EXPECT_NEAR(one.center().x(), 347 / 2, 2);

    CPopTipDlg twoLines(nullptr);
    twoLines.SetupPrompt(QStringLiteral("删除图块"), false, QStringLiteral("删除失败"), QStringLiteral("请检查网络后重试"),
        QStringLiteral("确定"), QString());
    const QRect two = MessageInk(twoLines);
    // Two lines spread the ink upward past 76 and downward past 96, but the ink stays inside 64 to
    // 108.
    EXPECT_GE(two.top(), 64);
    EXPECT_LT(two.top(), 76);
    EXPECT_GE(two.bottom(), 96);
    EXPECT_LT(two.bottom(), 108);
}

TEST(PopTipDlg, WhiteWithAFrameAndAGreyTitleStrip)
{
    test::UseScreen(1600, 1200);
    CPopTipDlg dialog(nullptr);
    dialog.SetupPrompt(QStringLiteral("Plinthos"), false, QStringLiteral("收藏失败"), QString(), QStringLiteral("确定"), QString());
    const QImage image = test::Render(dialog);
    // (0, 100) is on the left edge, and (346, 182) is the bottom-right pixel of the 347 x 183
    // dialog, so both show the frame. Rows 2 to 29 are the grey strip, and white starts at row 30.
    EXPECT_EQ(image.pixelColor(0, 100), skin::kFrameGrey);
    EXPECT_EQ(image.pixelColor(346, 182), skin::kFrameGrey);
    EXPECT_EQ(image.pixelColor(200, 2), skin::kStripGrey);
    EXPECT_EQ(image.pixelColor(200, 29), skin::kStripGrey);
    EXPECT_EQ(image.pixelColor(200, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 150), QColor(Qt::white));
    // The caption sits in the strip from x 8.
    const QRect caption = test::InkBounds(image.copy(1, 1, 150, 29)).translated(1, 1);
    EXPECT_GE(caption.left(), 8);
    EXPECT_EQ(test::Darkest(image, caption), skin::kTextDark);
}

TEST(DomodalDlg, WaitsInvisiblyWhileMessagesRunUntilTickSaysStop)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    SkinPromptService prompts(&panel);
    int ticks = 0;
    bool postedRan = false;
    bool postedRanBeforeSecondTick = false;
    bool modalAndOffScreen = false;
    // The tick callback runs repeatedly while waitModally holds its modal wait. Returning false on
    // the third tick ends the wait, so ticks must reach exactly 3.
    prompts.waitModally(10, [&] {
        ++ticks;
        if (ticks == 1) {
            QWidget* modal = QApplication::activeModalWidget();
            // The first tick confirms that the modal widget is not the panel and is flagged never
            // to be shown on screen, so the wait blocks input without anything appearing.
            modalAndOffScreen = modal && modal != &panel && modal->testAttribute(Qt::WA_DontShowOnScreen);
            // This zero-delay task is queued on the panel. Seeing it run by the second tick proves
            // that ordinary events are delivered between ticks.
            QTimer::singleShot(0, &panel, [&postedRan] { postedRan = true; });
        }
        if (ticks == 2)
            postedRanBeforeSecondTick = postedRan;
        return ticks < 3;
    });
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(modalAndOffScreen);
    EXPECT_TRUE(postedRanBeforeSecondTick);
    // No modal widget may remain after the wait returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SkinPromptService, AskShowsThePromptAndAnswersOkOnlyForConfirm)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    SkinPromptService prompts(&panel);
    const Prompt prompt{QStringLiteral("收藏图块"), true, QStringLiteral("图块收藏成功"), QString(), QStringLiteral("查看收藏"),
        QStringLiteral("关闭")};
    // Presses OK in one round and the close box in the other. ask() must return true only in the
    // OK round.
    for (int press : {CPopTipDlg::OkId, CPopTipDlg::CloseId}) {
        QTimer::singleShot(0, &panel, [press] {
            // The shown prompt is found as the active modal widget. Its OK text shows that the
            // Prompt's fifth field became the OK caption.
            auto* shown = qobject_cast<CPopTipDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(Button(shown, CPopTipDlg::OkId)->text(), QStringLiteral("查看收藏"));
            QTest::mouseClick(Button(shown, press), Qt::LeftButton);
        });
        EXPECT_EQ(prompts.ask(prompt), press == CPopTipDlg::OkId);
    }
}

} // namespace
} // namespace blockdock
