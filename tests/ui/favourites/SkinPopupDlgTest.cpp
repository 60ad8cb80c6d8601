/*
 * Checks behaviour shared by the panel's popup dialogs. Each dialog and the prompt sit centred
 * over the panel, and a dialog larger than the panel stays on the screen. Enter leaves them open
 * while Escape closes only the new-folder one, and only a press in the top band drags them.
 * Dialogs builds five dialogs with stub callbacks, OpenChooser brings up the library chooser over
 * a fake catalogue, and MovedByDrag replays a press, a move and a release. Tests loop over the
 * Dialogs table, so a dialog added there is checked by each of them.
 */
#include "../../panel/PanelFakes.h"
#include "DialogTestSupport.h"
#include "UiTestSupport.h"

#include "CentreOverOwner.h"
#include "PopTipDlg.h"
#include "SkinPromptService.h"
#include "chooser/SelClassDlg.h"
#include "chooser/SkinLibraryChooser.h"
#include "favourites/FolderChoiceDlg.h"
#include "favourites/FolderNameDlg.h"
#include "favourites/ShareDialog.h"

#include <QScreen>

#include <gtest/gtest.h>

#include <string_view>

namespace blockdock {
namespace {

// Every dialog the panel runs, made over owner and ended by pressing its close button; a left
// press on a row above dragBelow moves it.
struct Dialog {
    const char* name;
    // A factory rather than an instance, so each test builds the dialog over its own owner after
    // choosing the screen.
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
    int closeId;
    // The first row that does not drag; Scaled values are worked out when it is called.
    std::function<int()> dragBelow;
};

std::vector<Dialog> Dialogs()
{
    // The folder callback answers yes to any folder.
    const auto yes = [](const QString&) { return true; };
    return {
        {"collect", [yes](QWidget* o) { return std::make_unique<CCollectiondlg>(o, QStringLiteral("a"), QImage(), false, QStringList{QStringLiteral("f")}, yes); },
         CFolderChoiceDlg::CloseId, [] { return Scaled(31) + 1; }},
        {"move", [yes](QWidget* o) { return std::make_unique<CMoveCollectBlkDlg>(o, QStringLiteral("a"), QImage(), QStringList{QStringLiteral("f")}, yes); },
         CFolderChoiceDlg::CloseId, [] { return Scaled(31) + 1; }},
        {"new folder", [](QWidget* o) { return std::make_unique<CNewFolderDlg>(o, QStringLiteral("a"), [](const QString&) { return NameAnswer{NameAnswer::Accept}; }); },
         CFolderNameDlg::CloseId, [] { return Scaled(30); }},
        {"rename", [](QWidget* o) { return std::make_unique<CModifyFolderDlg>(o, true, QStringLiteral("a"), [](const QString&) { return NameAnswer{NameAnswer::Accept}; }); },
         CFolderNameDlg::CloseId, [] { return Scaled(30); }},
        {"share", [](QWidget* o) { return std::make_unique<ShareDialog>(o, QStringList{QStringLiteral("家具")}, [] { return true; }); },
         ShareDialog::CloseId, [] { return 32; }},
    };
}

// Opens the library chooser over panel, runs check on it once it is up, and closes it.
void OpenChooser(QWidget& panel, const std::function<void(QWidget&)>& check)
{
    // The fake service and catalogue live on this frame, which stays open until chooser.open
    // returns.
    test::FakeCatalogue service;
    LibraryCatalogue catalogue;
    SkinLibraryChooser chooser(&panel, service, QDir::tempPath());
    chooser.useCatalogue(catalogue);
    // Queued before open, so it runs from the event loop once the chooser is up, then presses the
    // chooser's close button.
    QTimer::singleShot(0, &panel, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        ASSERT_NE(shown, nullptr);
        check(*shown);
        test::Press(shown, CSelClassDlg::CloseId);
    });
    chooser.open();
}

TEST(SkinPopupDlg, EveryDialogAndThePromptSitExactlyOverTheMiddleOfThePanel)
{
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        QWidget panel(nullptr, Qt::FramelessWindowHint);
        panel.setGeometry(313, 171, 901, 667);
        panel.show();
        const auto centred = [&panel](QWidget& shown, const char* name) {
            // In half pixels: sizes of unlike parity cannot share a centre more closely than that.
            const auto twiceCentre = [](const QRect& r) { return QPoint(2 * r.left() + r.width(), 2 * r.top() + r.height()); };
            // For the panel at 313, 171, sized 901 × 667, the doubled centre is (1527, 1009). A
            // 250-wide dialog can only start at 638 or 639, which is 1 half pixel either way.
            const QPoint offset = twiceCentre(shown.geometry()) - twiceCentre(panel.geometry());
            EXPECT_LE(std::abs(offset.x()), 1) << name << " off by " << offset.x() << " half pixels";
            EXPECT_LE(std::abs(offset.y()), 1) << name << " off by " << offset.y() << " half pixels";
        };
        for (const Dialog& d : Dialogs()) {
            const auto dialog = d.make(&panel);
            test::RunModal(*dialog, [&](QDialog& shown) {
                centred(shown, d.name);
                test::Press(&shown, d.closeId);
            });
        }
        SkinPromptService prompts(&panel);
        QTimer::singleShot(0, &panel, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            ASSERT_NE(shown, nullptr);
            centred(*shown, "prompt");
            test::Press(shown, CPopTipDlg::CloseId);
        });
        // The prompt comes from SkinPromptService rather than RunModal, so the timer queued above
        // checks it.
        prompts.ask({QStringLiteral("Plinthos"), false, QStringLiteral("收藏失败"), QString(), QStringLiteral("确定"), QString()});

        OpenChooser(panel, [&](QWidget& shown) { centred(shown, "chooser"); });
    }
}

// The chooser is taller and wider than the panel: over a panel in the screen's top left corner,
// centring alone would put its title band, the only place to drag it by, off the screen.
TEST(SkinPopupDlg, ADialogLargerThanAPanelAtTheScreenEdgeStaysOnTheScreen)
{
    test::UseScreen(1600, 1200);
    QWidget panel(nullptr, Qt::FramelessWindowHint);
    // A panel at the screen's top left. Centring the larger chooser over it would push its top and
    // left edges past the available area.
    panel.setGeometry(0, 0, 755, 454);
    panel.show();
    const QRect area = panel.screen()->availableGeometry();
    OpenChooser(panel, [&](QWidget& shown) {
        EXPECT_GT(shown.height(), panel.height());
        EXPECT_GE(shown.x(), area.left());
        EXPECT_GE(shown.y(), area.top());
    });
}

// Escape closes only the new-folder dialog, as cancelled.
TEST(SkinPopupDlg, EnterLeavesEveryDialogOpenAndEscapeAllButTheNewFolderOne)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    for (const Dialog& d : Dialogs()) {
        // Return, Enter and Escape go in that order. A dialog still up afterwards is closed with
        // its close button, so each one ends Rejected.
        const bool escapeCloses = std::string_view(d.name) == "new folder";
        const auto dialog = d.make(&panel);
        const int result = test::RunModal(*dialog, [&](QDialog& shown) {
            for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
                QTest::keyClick(&shown, static_cast<Qt::Key>(key));
            EXPECT_EQ(shown.isVisible(), !escapeCloses) << d.name;
            if (shown.isVisible())
                test::Press(&shown, d.closeId);
        });
        EXPECT_EQ(result, QDialog::Rejected) << d.name;
    }
}

// Presses at row y, moves the pointer by (40, 30) with the button down and releases.
QPoint MovedByDrag(QWidget& dialog, int y)
{
    const QPoint start = dialog.pos();
    // x is Scaled(60) in from the dialog's left; only y differs between the two drags checked
    // below.
    const QPoint at(Scaled(60), y);
    const auto send = [&dialog](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        // Sent straight to the dialog with local and global points, so no real pointer is needed.
        QMouseEvent event(type, local, dialog.mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(40, 30), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at + QPoint(40, 30), Qt::NoButton);
    // The dialog's move, which equals the pointer's (40, 30) when the press drags it.
    return dialog.pos() - start;
}

TEST(SkinPopupDlg, OnlyAPressInTheTopBandDragsTheDialog)
{
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        for (const Dialog& d : Dialogs()) {
            // No owner, so the dialog is its own window and can be moved to 100, 100 before the
            // drags.
            const auto dialog = d.make(nullptr);
            dialog->move(100, 100);
            dialog->show();
            // One row above dragBelow drags the full distance; the row at dragBelow moves nothing.
            EXPECT_EQ(MovedByDrag(*dialog, d.dragBelow() - 1), QPoint(40, 30)) << d.name;
            EXPECT_EQ(MovedByDrag(*dialog, d.dragBelow()), QPoint(0, 0)) << d.name;
        }
    }
}

} // namespace
} // namespace blockdock
