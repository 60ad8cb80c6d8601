/*
 * Tests the collect dialog (CCollectiondlg) and the move dialog (CMoveCollectBlkDlg), mostly
 * through their CFolderChoiceDlg base. Each test first picks a screen with test::UseScreen. It
 * then builds a dialog from a name, a picture, the folder names and an action callback. Finally it
 * checks geometry, rendered pixels or recorded texts. The interaction tests run the dialog through
 * test::RunModal, so clicks happen inside exec's event loop. Their action lambda records the
 * folder it received and how the dialog looked at that moment, and exec is expected to end
 * Accepted exactly when the lambda returns true.
 */
#include "DialogTestSupport.h"
#include "TextRecorder.h"
#include "UiTestSupport.h"

#include "Bitmaps.h"
#include "DesignRect.h"
#include "Fonts.h"
#include "favourites/FolderChoiceDlg.h"
#include "favourites/ShareSelComboBox.h"
#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

// A sample drawing from the shared test data, read only for its embedded preview image.
const QString kDrawing = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/sample_2018.dwg");
// Several tests expect the first of these to be the chosen folder when the list is never picked
// from.
const QStringList kFolders{QStringLiteral("收藏夹1"), QStringLiteral("厨房"), QStringLiteral("卫浴")};
// Only looked for with HasNear, because antialiased warning text seldom hits this exact colour.
const QColor kWarningRed(235, 83, 80);
const QColor kArrowGrey(0x88, 0x88, 0x88);

// Found by the object name "name", so renaming that object in the dialog breaks every test using
// this.
QLineEdit* NameEdit(QWidget& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("name"));
}

// Takes the first ShareSelComboBox child, so this relies on each dialog having just one.
ShareSelComboBox* FolderList(QWidget& dialog)
{
    return dialog.findChild<ShareSelComboBox*>();
}

TEST(FolderChoiceDlg, ControlsSitAtTheirScaledPlaces)
{
    // Pixel geometry at two scales. The 1920 x 1080 screen scales design values by 1.28, so the
    // 400 x 200 dialog becomes 512 x 256.
    struct Case {
        int screenWidth, screenHeight;
        QSize dialog;
        QRect name, accept, cancel, close;
    } cases[] = {
        {1600, 1200, {400, 200}, {165, 60, 213, 22}, {105, 155, 80, 24}, {215, 155, 80, 24}, {379, 12, 16, 16}},
        // The close button at trunc(512 - 21 * 1.28) = 485.
        {1920, 1080, {512, 256}, {211, 76, 272, 28}, {134, 198, 102, 30}, {275, 198, 102, 30}, {485, 15, 20, 20}},
    };
    for (const Case& c : cases) {
        test::UseScreen(c.screenWidth, c.screenHeight);
        // Only the layout is checked, so the dialog is never shown and its action always agrees.
        CCollectiondlg dialog(nullptr, QStringLiteral("床.dwg"), QImage(), false, kFolders, [](const QString&) { return true; });
        EXPECT_EQ(dialog.size(), c.dialog);
        EXPECT_EQ(NameEdit(dialog)->geometry(), c.name);
        // The collect dialog's name is expected to be shown but not editable.
        EXPECT_FALSE(NameEdit(dialog)->isEnabled());
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::AcceptId)->geometry(), c.accept);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::CancelId)->geometry(), c.cancel);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::CloseId)->geometry(), c.close);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::AcceptId)->skinStyle(), 50);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::CancelId)->skinStyle(), 51);
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::CloseId)->skinStyle(), 3);
        // The close button's icon is a 16-pixel sprite cell taken at 160, 88.
        EXPECT_EQ(test::ButtonById(&dialog, CFolderChoiceDlg::CloseId)->skinIcon(), SpriteRect(160, 88, 16));
    }
}

TEST(FolderChoiceDlg, TextsOfCollectAndMove)
{
    test::UseScreen(1600, 1200);
    CCollectiondlg collect(nullptr, QStringLiteral("床.dwg"), QImage(), false, kFolders, [](const QString&) { return true; });
    CMoveCollectBlkDlg move(nullptr, QStringLiteral("床.dwg.dwg"), QImage(), kFolders, [](const QString&) { return true; });
    EXPECT_EQ(NameEdit(collect)->text(), QStringLiteral("床.dwg"));
    // Given 床.dwg.dwg, the move dialog shows just 床, so both .dwg endings are expected gone. The
    // collect dialog keeps its name whole.
    EXPECT_EQ(NameEdit(move)->text(), QStringLiteral("床"));
    EXPECT_EQ(test::ButtonById(&collect, CFolderChoiceDlg::AcceptId)->text(), QStringLiteral("收藏"));
    EXPECT_EQ(test::ButtonById(&move, CFolderChoiceDlg::AcceptId)->text(), QStringLiteral("移动"));
    for (CFolderChoiceDlg* dialog : std::initializer_list<CFolderChoiceDlg*>{&collect, &move}) {
        EXPECT_EQ(test::ButtonById(dialog, CFolderChoiceDlg::CancelId)->text(), QStringLiteral("取消"));
        // The first folder is chosen and shown in the folder box.
        EXPECT_EQ(dialog->folder(), kFolders[0]);
        const QImage image = test::Render(*dialog);
        // Trimmed by 2 pixels on each side and by Scaled(20) on the right, so the arrow drops out
        // and the darkest pixel comes from the folder text.
        const QRect box = dialog->folderBox().adjusted(2, 2, -Scaled(20), -2);
        EXPECT_EQ(test::Darkest(image, box), skin::kTextDark);
        // The title in the strip, the labels left of the boxes.
        EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(8, 6, 104, 26))).isEmpty());
        EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(116, 60, 160, 80))).isEmpty());
        EXPECT_FALSE(test::InkBounds(image.copy(DesignRect(116, 103, 160, 123))).isEmpty());
        // The lighter border of these two dialogs.
        EXPECT_EQ(image.pixelColor(0, 100), QColor(193, 193, 194));
    }
}

TEST(FolderChoiceDlg, FolderBoxArrowAndListFollowTheDestinationLabel)
{
    // Holds w from the unscaled screen. The 1600 x 1200 case must run first, or this stays 0 and
    // the later EXPECT_GT passes trivially.
    int shiftAtOne = 0;
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        CMoveCollectBlkDlg dialog(nullptr, QStringLiteral("床.dwg"), QImage(), kFolders, [](const QString&) { return true; });
        // The width of the destination label, rounded up. The box starts right after the label, at
        // Scaled(116) + w.
        const int w = qCeil(QFontMetricsF(UiFont(FontNormal)).horizontalAdvance(QStringLiteral("移动到：Plinthos>我的收藏>")));
        // The box stays inside the dialog.
        EXPECT_LT(Scaled(116) + w + Scaled(98), dialog.width());
        EXPECT_EQ(dialog.folderBox(), QRect(Scaled(116) + w, Scaled(100), Scaled(98), Scaled(24)));
        // The dropped list is placed exactly over the box.
        EXPECT_EQ(FolderList(dialog)->place(), dialog.folderBox());
        const QImage image = test::Render(dialog);
        // The box's grey outline and the arrow's middle, both shifted by w.
        EXPECT_EQ(image.pixelColor(dialog.folderBox().left(), Scaled(112)), QColor(153, 153, 153));
        // About 87 design units past the box's left edge lies the arrow's middle, compared with
        // Near since it is antialiased.
        EXPECT_TRUE(test::Near(image.pixelColor(Scaled(203) + w, Scaled(111)), kArrowGrey));
        if (Scaled(1) == 1)
            shiftAtOne = w;
        else
            EXPECT_GT(w, shiftAtOne);
    }
}

// Folder names often differ only at the end: a name too long for the folder box or the dropped
// list keeps it.
TEST(FolderChoiceDlg, LongFolderNamesKeepTheirEndInTheBoxAndTheList)
{
    // Two names that differ only in their last two characters.
    const QStringList folders{QStringLiteral("我的客厅家具收藏夹12"), QStringLiteral("我的客厅家具收藏夹13")};
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{1920, 1080}}) {
        test::UseScreen(width, height);
        CMoveCollectBlkDlg dialog(nullptr, QStringLiteral("床.dwg"), QImage(), folders, [](const QString&) { return true; });
        dialog.show();
        // Records each drawn string with its extent, so texts are matched to the box by the centre
        // of that extent.
        test::TextRecordingDevice device(dialog.size());
        device.render(dialog);
        QStringList inBox;
        for (const test::DrawnText& text : device.texts)
            if (dialog.folderBox().contains(text.extent.center().toPoint()))
                inBox << text.text;
        // Only the chosen folder's name may land in the box.
        ASSERT_EQ(inBox.size(), 1);
        EXPECT_TRUE(inBox[0].contains(QStringLiteral("...")) && inBox[0].endsWith(QStringLiteral("12"))) << inBox[0].toStdString();

        // A click at the box's centre is expected to drop the list.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, dialog.folderBox().center());
        ShareSelComboBox* list = FolderList(dialog);
        ASSERT_TRUE(list->isVisible());
        test::TextRecordingDevice listed(list->size());
        listed.render(*list);
        // One recorded text per folder, each shortened in the middle and keeping its last two
        // characters.
        ASSERT_EQ(listed.texts.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const QString& shown = listed.texts[static_cast<size_t>(i)].text;
            EXPECT_TRUE(shown.contains(QStringLiteral("...")) && shown.endsWith(folders[i].right(2))) << shown.toStdString();
        }
        // Closes the list before the next screen size builds a new dialog.
        list->hide();
    }
}

TEST(FolderChoiceDlg, PreviewIsTheFittedDrawingPreviewOrTheDefaultPicture)
{
    test::UseScreen(1920, 1080);
    const QImage drawing = ReadDwgPreview(kDrawing);
    // Without a preview in the drawing, the first case would only test a null picture.
    ASSERT_FALSE(drawing.isNull());
    struct Case {
        const char* name;
        QImage picture;
        QImage expected;
    } cases[] = {
        {"drawing", drawing, FitThumbnail(drawing, DesignRect(21, 51, 101, 131).width(), DesignRect(21, 51, 101, 131).height())},
        {"none", QImage(), FitThumbnail(DefaultThumbnail(), DesignRect(21, 51, 101, 131).width(), DesignRect(21, 51, 101, 131).height())},
    };
    for (const Case& c : cases) {
        CCollectiondlg dialog(nullptr, QStringLiteral("a"), c.picture, false, {}, [](const QString&) { return true; });
        EXPECT_EQ(dialog.preview(), c.expected) << c.name;
        // Both sides are converted to RGB32 so that a format or alpha difference cannot fail an
        // otherwise equal picture.
        const QImage image = test::Render(dialog).convertToFormat(QImage::Format_RGB32);
        const QImage shown = image.copy(DesignRect(21, 51, 101, 131));
        EXPECT_EQ(shown, c.expected.convertToFormat(QImage::Format_RGB32)) << c.name;
    }
}

// The collect dialog hides before its upload; the move dialog stays behind the replace question.
TEST(FolderChoiceDlg, AcceptRunsTheActionWithTheChosenFolderAndOnlyCollectHidesFirst)
{
    test::UseScreen(1600, 1200);
    struct Case {
        const char* name;
        bool move;
        bool forbidden;
        QStringList folders;
        int pick;  // the list row clicked first, -1 for none
        bool answer;
        QString folder;
        bool warning;
    } cases[] = {
        {"collect into the first folder", false, false, kFolders, -1, true, kFolders[0], false},
        {"collect a forbidden name", false, true, kFolders, -1, false, kFolders[0], true},
        {"collect with no folder", false, false, {}, -1, true, QString(), false},
        {"collect into a picked folder", false, false, kFolders, 2, true, kFolders[2], false},
        {"move to a picked folder", true, false, kFolders, 1, true, kFolders[1], false},
        {"move refused", true, false, kFolders, -1, false, kFolders[0], false},
    };
    for (const Case& c : cases) {
        // Set only once owned is made. The action captures it by reference and so sees the final
        // pointer.
        CFolderChoiceDlg* dialog = nullptr;
        // A sentinel that shows whether the action ran at all. The no-folder case expects an empty
        // name in its place.
        QString seenFolder = QStringLiteral("not run");
        // Starts true, so a collect case whose action never runs fails too.
        bool visibleDuringAction = true;
        QImage duringAction;
        const auto action = [&](const QString& folder) {
            seenFolder = folder;
            visibleDuringAction = dialog->isVisible();
            // Captured inside the action, so the warning checks below see the dialog as it was
            // during the action.
            duringAction = test::Render(*dialog);
            return c.answer;
        };
        std::unique_ptr<CFolderChoiceDlg> owned;
        if (c.move)
            owned = std::make_unique<CMoveCollectBlkDlg>(nullptr, QStringLiteral("床.dwg"), QImage(), c.folders, action);
        else
            owned = std::make_unique<CCollectiondlg>(nullptr, QStringLiteral("床.dwg"), QImage(), c.forbidden, c.folders, action);
        dialog = owned.get();
        const int result = test::RunModal(*dialog, [&c](QDialog& shown) {
            auto& choice = static_cast<CFolderChoiceDlg&>(shown);
            QTest::mouseClick(&shown, Qt::LeftButton, {}, choice.folderBox().center());
            ShareSelComboBox* list = FolderList(shown);
            // The list is expected to drop only when there are folders to show.
            EXPECT_EQ(list->isVisible(), !c.folders.isEmpty()) << c.name;
            // Either a row is clicked or the list is hidden; the list must be closed before accept
            // is pressed.
            if (c.pick >= 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(c.pick)).center());
            else
                list->hide();
            EXPECT_FALSE(list->isVisible()) << c.name;
            test::Press(&shown, CFolderChoiceDlg::AcceptId);
        });
        EXPECT_EQ(result, c.answer ? QDialog::Accepted : QDialog::Rejected) << c.name;
        EXPECT_EQ(seenFolder, c.folder) << c.name;
        // Collect hides before calling its action, while move stays visible.
        EXPECT_EQ(visibleDuringAction, c.move) << c.name;
        // A forbidden name still reaches the action with the first folder. The warning appears
        // alongside the action, not instead of it, and the false answer makes the run end
        // Rejected.
        EXPECT_EQ(dialog->nameWarning(), c.warning) << c.name;
        EXPECT_EQ(test::HasNear(duringAction, DesignRect(164, 38, 378, 58), kWarningRed), c.warning) << c.name;
    }
}

TEST(FolderChoiceDlg, CancelAndCloseEndWithoutTheAction)
{
    test::UseScreen(1600, 1200);
    for (int id : {CFolderChoiceDlg::CancelId, CFolderChoiceDlg::CloseId}) {
        bool ran = false;
        CCollectiondlg dialog(nullptr, QStringLiteral("a"), QImage(), false, kFolders, [&ran](const QString&) {
            ran = true;
            return true;
        });
        // Neither the cancel nor the close button may reach the action, and both end Rejected.
        EXPECT_EQ(test::RunModal(dialog, [id](QDialog& shown) { test::Press(&shown, id); }), QDialog::Rejected);
        EXPECT_FALSE(ran);
    }
}

TEST(FolderChoiceDlg, PointerOverABoxTurnsItsOutlineBlue)
{
    test::UseScreen(1600, 1200);
    CCollectiondlg dialog(nullptr, QStringLiteral("a"), QImage(), false, kFolders, [](const QString&) { return true; });
    dialog.show();
    // The name box in design units; its left edge is where the outline colour is sampled.
    const QRect nameBox = DesignRect(164, 59, 379, 83);
    struct Step {
        QPoint at;
        bool folder, name;
    } steps[] = {
        {dialog.folderBox().center(), true, false},
        {nameBox.center(), false, true},
        {QPoint(50, 180), false, false},
    };
    for (const Step& s : steps) {
        QTest::mouseMove(&dialog, s.at);
        // Delivered straight to the dialog after the simulated cursor move, so the hover flags are
        // read after the dialog itself has received a move at that point.
        QMouseEvent move(QEvent::MouseMove, s.at, dialog.mapToGlobal(s.at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &move);
        EXPECT_EQ(dialog.folderHover(), s.folder);
        EXPECT_EQ(dialog.nameHover(), s.name);
        const QImage image = test::Render(dialog);
        // The hovered box's outline turns accent blue, and any other outline stays grey 153.
        EXPECT_EQ(image.pixelColor(dialog.folderBox().left(), dialog.folderBox().center().y()),
                  s.folder ? skin::kAccentBlue : QColor(153, 153, 153));
        EXPECT_EQ(image.pixelColor(nameBox.left(), nameBox.center().y()), s.name ? skin::kAccentBlue : QColor(153, 153, 153));
    }
}

} // namespace
} // namespace blockdock
