/*
 * Tests the new-folder dialog (CNewFolderDlg) and the rename dialog (CModifyFolderDlg) through
 * their CFolderNameDlg base. Accept hands the typed name to a callback and acts on the NameAnswer
 * it returns. Accept ends the dialog Accepted and Cancel ends it Rejected. StayOpen keeps it open
 * and sets errorState to the given code, where -1 keeps the current error. The tests check layout
 * at two scales, the texts per mode, the 50-character cut, the error line and frame colours, and
 * which keys and buttons end the dialog without asking.
 */
#include "DialogTestSupport.h"
#include "UiTestSupport.h"

#include "DesignRect.h"
#include "favourites/FolderNameDlg.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <deque>

namespace blockdock {
namespace {

// Drawn both in the error line and on the edit's frame while an error is set.
const QColor kErrorRed(235, 83, 80);
// The edit frame's colour when no error is set.
const QColor kEditGrey(183, 183, 183);

QLineEdit* Edit(QWidget& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("name"));
}

// A point on the edit frame's left edge, halfway down.
QPoint EditFrameEdge()
{
    // At the unscaled screen this is x 31 and y (76 + 107) / 2 = 91.
    return {Scaled(31), (Scaled(76) + Scaled(107)) / 2};
}

TEST(FolderNameDlg, ControlsTextsAndLabelsPerMode)
{
    // The second row scales by 1.28: 347 x 183 becomes 444 x 234 after truncation.
    struct Case {
        int screenWidth, screenHeight;
        QSize dialog;
        QRect edit, accept, closeText, close;
    } scales[] = {
        {1600, 1200, {347, 183}, {36, 80, 273, 21}, {80, 138, 80, 24}, {190, 138, 80, 24}, {323, 7, 16, 16}},
        {1920, 1080, {444, 234}, {46, 102, 349, 27}, {102, 176, 102, 31}, {243, 176, 102, 31}, {413, 8, 20, 20}},
    };
    for (const Case& c : scales) {
        test::UseScreen(c.screenWidth, c.screenHeight);
        // Accept is never pressed here, so the callback's default answer is never used.
        CNewFolderDlg dialog(nullptr, QStringLiteral("新建文件夹1"), [](const QString&) { return NameAnswer{}; });
        EXPECT_EQ(dialog.size(), c.dialog);
        EXPECT_EQ(Edit(dialog)->geometry(), c.edit);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::AcceptId)->geometry(), c.accept);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::CloseTextId)->geometry(), c.closeText);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::CloseId)->geometry(), c.close);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::AcceptId)->skinStyle(), 50);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::CloseTextId)->skinStyle(), 51);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderNameDlg::CloseId)->skinStyle(), 3);
        const QImage image = test::Render(dialog);
        EXPECT_EQ(image.pixelColor(0, 100), skin::kFrameGrey);
        EXPECT_EQ(image.pixelColor(EditFrameEdge()), kEditGrey);
        // Title and label inked; no error line yet.
        EXPECT_EQ(test::Darkest(image, DesignRect(11, 0, 100, 30)), skin::kTextDark);
        EXPECT_EQ(test::Darkest(image, DesignRect(31, 49, 109, 69)), skin::kTextDark);
        // The error strip must hold no ink before any answer has set an error.
        EXPECT_TRUE(test::InkBounds(image.copy(DesignRect(135, 49, 315, 69))).isEmpty());
    }

    test::UseScreen(1600, 1200);
    struct Texts {
        const char* name;
        // The factories pass nullptr as the callback, because these dialogs are only inspected and
        // never accepted.
        std::function<std::unique_ptr<CFolderNameDlg>()> make;
        QString accept, edit;
    } modes[] = {
        {"new folder", [] { return std::make_unique<CNewFolderDlg>(nullptr, QStringLiteral("新建文件夹1"), nullptr); },
         QStringLiteral("新建"), QStringLiteral("新建文件夹1")},
        {"rename folder", [] { return std::make_unique<CModifyFolderDlg>(nullptr, false, QStringLiteral("厨房"), nullptr); },
         QStringLiteral("重命名"), QStringLiteral("厨房")},
        {"rename block", [] { return std::make_unique<CModifyFolderDlg>(nullptr, true, QStringLiteral("床"), nullptr); },
         QStringLiteral("重命名"), QStringLiteral("床")},
    };
    for (const Texts& m : modes) {
        const auto dialog = m.make();
        EXPECT_EQ(test::ButtonById(dialog.get(), CFolderNameDlg::AcceptId)->text(), m.accept) << m.name;
        EXPECT_EQ(test::ButtonById(dialog.get(), CFolderNameDlg::CloseTextId)->text(), QStringLiteral("关闭")) << m.name;
        EXPECT_EQ(Edit(*dialog)->text(), m.edit) << m.name;
    }
    // The block label is shorter than the folder label.
    CModifyFolderDlg folder(nullptr, false, QStringLiteral("a"), nullptr);
    CModifyFolderDlg block(nullptr, true, QStringLiteral("a"), nullptr);
    const QRect label = DesignRect(31, 49, 109, 69);
    // The same label rectangle is compared, and the block label must ink a narrower span than the
    // folder label.
    EXPECT_GT(test::InkBounds(test::Render(folder).copy(label)).width(), test::InkBounds(test::Render(block).copy(label)).width());
}

TEST(FolderNameDlg, NamesAreCutAtFiftyCharacters)
{
    test::UseScreen(1600, 1200);
    // Sixty copies of one character, ten over the limit.
    const QString sixty = QString(60, u'图');
    CNewFolderDlg given(nullptr, sixty, nullptr);
    EXPECT_EQ(Edit(given)->text(), sixty.left(50));

    CNewFolderDlg typed(nullptr, QString(), nullptr);
    typed.show();
    // Typing 55 characters must stop at 50, as typed() shows.
    QTest::keyClicks(Edit(typed), QString(55, u'a'));
    EXPECT_EQ(typed.typed(), QString(50, u'a'));
}

TEST(FolderNameDlg, AnswersSetTheErrorLineAndTypingClearsIt)
{
    test::UseScreen(1920, 1080);
    struct Case {
        const char* name;
        bool rename;
        int error;
        QString line;
    } cases[] = {
        {"taken", false, 1, QStringLiteral("已有此文件，请修改")},
        {"special characters", true, 2, QStringLiteral("文件名含有特殊字符，请重新输入")},
        {"new folder failed", false, 3, QStringLiteral("新建文件夹失败，请重试")},
        {"rename failed", true, 3, QStringLiteral("更改名称失败，请重试")},
    };
    for (const Case& c : cases) {
        // The first press gets this case's error code and the second gets -1. A third press would
        // find the queue empty.
        std::deque<NameAnswer> answers{{NameAnswer::StayOpen, c.error}, {NameAnswer::StayOpen, -1}};
        QStringList asked;
        const auto accept = [&](const QString& typed) {
            asked.append(typed);
            const NameAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        std::unique_ptr<CFolderNameDlg> dialog;
        if (c.rename)
            dialog = std::make_unique<CModifyFolderDlg>(nullptr, false, QStringLiteral("厨房"), accept);
        else
            dialog = std::make_unique<CNewFolderDlg>(nullptr, QStringLiteral("厨房"), accept);
        dialog->show();
        test::Press(dialog.get(), CFolderNameDlg::AcceptId);
        EXPECT_EQ(dialog->errorState(), c.error) << c.name;
        EXPECT_EQ(dialog->errorLine(), c.line) << c.name;
        QImage image = test::Render(*dialog);
        // The error line is drawn in red within the strip right of the label.
        EXPECT_TRUE(test::HasNear(image, DesignRect(135, 49, 315, 69), kErrorRed)) << c.name;
        EXPECT_EQ(image.pixelColor(EditFrameEdge()), kErrorRed) << c.name;
        // The line is right-aligned: its ink ends at the box's right edge.
        EXPECT_GT(test::InkBounds(image.copy(DesignRect(135, 49, 315, 69)), 230).right(), Scaled(315 - 135) - Scaled(10)) << c.name;

        // -1 leaves the line as it is.
        test::Press(dialog.get(), CFolderNameDlg::AcceptId);
        EXPECT_EQ(dialog->errorState(), c.error) << c.name;

        // Typing a single character must clear the error back to 0, and both the red line and the
        // red frame with it.
        QTest::keyClicks(Edit(*dialog), QStringLiteral("2"));
        EXPECT_EQ(dialog->errorState(), 0) << c.name;
        image = test::Render(*dialog);
        EXPECT_FALSE(test::HasNear(image, DesignRect(135, 49, 315, 69), kErrorRed)) << c.name;
        EXPECT_EQ(image.pixelColor(EditFrameEdge()), kEditGrey) << c.name;
        // Both presses happened before the typing, so both asked with the unchanged name.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("厨房"), QStringLiteral("厨房")})) << c.name;
    }
}

TEST(FolderNameDlg, AcceptAndCancelAnswersAndButtonsEndTheDialog)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        NameAnswer::Kind answer;
        int press;
        int result;
        // Only the accept button asks the callback; both close buttons end the dialog without
        // asking.
        bool asked;
    } cases[] = {
        {"accepted", NameAnswer::Accept, CFolderNameDlg::AcceptId, QDialog::Accepted, true},
        {"cancelled by the caller", NameAnswer::Cancel, CFolderNameDlg::AcceptId, QDialog::Rejected, true},
        {"close text button", NameAnswer::Accept, CFolderNameDlg::CloseTextId, QDialog::Rejected, false},
        {"close button", NameAnswer::Accept, CFolderNameDlg::CloseId, QDialog::Rejected, false},
    };
    for (const Case& c : cases) {
        bool asked = false;
        CNewFolderDlg dialog(nullptr, QStringLiteral("新建文件夹1"), [&](const QString&) {
            asked = true;
            return NameAnswer{c.answer, -1};
        });
        EXPECT_EQ(test::RunModal(dialog, [&c](QDialog& shown) { test::Press(&shown, c.press); }), c.result) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
    }
}

TEST(FolderNameDlg, EnterInTheEditPressesAcceptAndEscapeDoesNothing)
{
    test::UseScreen(1600, 1200);
    QStringList asked;
    CModifyFolderDlg dialog(nullptr, true, QStringLiteral("床"), [&](const QString& typed) {
        asked.append(typed);
        // The first ask gets StayOpen with error 1, and every later ask gets Accept.
        return NameAnswer{asked.size() == 1 ? NameAnswer::StayOpen : NameAnswer::Accept, 1};
    });
    const int result = test::RunModal(dialog, [&](QDialog& shown) {
        QLineEdit* edit = Edit(shown);
        // Escape in the edit or on the dialog, and Return on the dialog itself, must neither end
        // the dialog nor ask.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(&shown, Qt::Key_Escape);
        QTest::keyClick(&shown, Qt::Key_Return);
        EXPECT_TRUE(shown.isVisible());
        EXPECT_TRUE(asked.isEmpty());
        // Return inside the edit presses accept, and the StayOpen answer sets error 1.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.errorState(), 1);
        edit->setText(QStringLiteral("大床"));
        // The keypad Enter also presses accept, and the second answer ends the run Accepted.
        QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("床"), QStringLiteral("大床")}));
}

TEST(FolderNameDlg, EscapeCancelsTheNewFolderDialogWithoutAsking)
{
    test::UseScreen(1600, 1200);
    bool asked = false;
    CNewFolderDlg dialog(nullptr, QStringLiteral("收藏夹1"), [&](const QString&) {
        asked = true;
        return NameAnswer{NameAnswer::Accept, -1};
    });
    // Unlike the rename dialog, here Escape in the edit ends the dialog Rejected, still without
    // asking.
    EXPECT_EQ(test::RunModal(dialog, [](QDialog& shown) { QTest::keyClick(Edit(shown), Qt::Key_Escape); }), QDialog::Rejected);
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace blockdock
