/*
 * Checks SkinFavouritesDialogs, which shows the favourites panel's menu, drawing chooser, and
 * collect, name and share dialogs over a panel widget with a Settings file. Each call under test
 * blocks in a menu or modal dialog. WhenShown therefore queues a timer beforehand, which finds
 * whatever is up and plays the user's part. The tests cover the command the menu answers, the
 * files the chooser returns, the folder it opens in across runs, the answers of the collect and
 * name dialogs, and that the share request runs on a thread other than the panel's.
 */
#include "DialogTestSupport.h"
#include "UiTestSupport.h"

#include "../../support/TempDir.h"
#include "../../support/TestHome.h"

#include "Bitmaps.h"
#include "DesignRect.h"
#include "QtTranslations.h"
#include "Settings.h"
#include "StandardFolders.h"
#include "favourites/FolderChoiceDlg.h"
#include "favourites/FolderNameDlg.h"
#include "favourites/ShareDialog.h"
#include "favourites/SkinFavouritesDialogs.h"
#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace blockdock {
namespace {

const QString kDrawing = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg/files/sample_2018.dwg");

// Runs act on the menu or modal dialog that is up next.
template <typename Shown>
void WhenShown(QWidget& owner, const std::function<void(Shown&)>& act)
{
    // A zero timer fires only once the event loop turns, which is inside the blocking call that
    // follows WhenShown. act is copied in because the caller's std::function is a temporary gone
    // before then.
    QTimer::singleShot(0, &owner, [act] {
        // A menu is a popup, not a modal widget, so popups are tried first.
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        auto* shown = qobject_cast<Shown*>(up);
        // ASSERT_NE returns from this lambda only, so act is skipped when nothing of the wanted
        // type is up.
        ASSERT_NE(shown, nullptr);
        act(*shown);
    });
}

TEST(SkinFavouritesDialogs, PopupMenuListsTheItemsAndAnswersTheChosenCommand)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    SkinFavouritesDialogs dialogs(&panel, settings);
    // The entry with id 0 and no text shows as a separator, as the texts listed below require.
    const std::vector<MenuItem> items{{2000, QStringLiteral("重命名")}, {0, {}}, {2001, QStringLiteral("删除")}, {2002, QStringLiteral("移动")}};
    // cases pair the text to pick with the command popupMenu must answer; "dismissed" picks
    // nothing and expects 0.
    struct Case {
        const char* name;
        QString pick;  // empty: the menu is dismissed
        int command;
    } cases[] = {{"delete", QStringLiteral("删除"), 2001}, {"move", QStringLiteral("移动"), 2002}, {"dismissed", QString(), 0}};
    for (const Case& c : cases) {
        WhenShown<QMenu>(panel, [&c](QMenu& menu) {
            QStringList texts;
            for (const QAction* action : menu.actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
            EXPECT_EQ(texts, (QStringList{QStringLiteral("重命名"), QStringLiteral("-"), QStringLiteral("删除"), QStringLiteral("移动")}));
            // Picks by making the action active and pressing Return. With no pick, the menu is
            // closed and popupMenu answers 0.
            for (QAction* action : menu.actions())
                if (!c.pick.isEmpty() && action->text() == c.pick) {
                    menu.setActiveAction(action);
                    QTest::keyClick(&menu, Qt::Key_Return);
                    return;
                }
            menu.close();
        });
        EXPECT_EQ(dialogs.popupMenu(items), c.command) << c.name;
    }
}

TEST(SkinFavouritesDialogs, ChooseDrawingsOffersExistingDrawingsOnly)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    SkinFavouritesDialogs dialogs(&panel, settings);
    test::TempDir folder;
    // Two copies of one drawing whose extensions differ in case, both admitted by the chooser's
    // filter.
    for (const char* name : {"a.dwg", "B.DWG"})
        ASSERT_TRUE(QFile::copy(kDrawing, folder.file(QString::fromLatin1(name))));

    WhenShown<QFileDialog>(panel, [&folder](QFileDialog& chooser) {
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("添加图块"));
        EXPECT_EQ(chooser.nameFilters(), QStringList{QStringLiteral("图纸(*.DWG *.dwg)")});
        EXPECT_EQ(chooser.fileMode(), QFileDialog::ExistingFiles);
        chooser.setDirectory(folder.path());
        // Quoted, space-separated names select both files at once in an ExistingFiles chooser.
        chooser.selectFile(QStringLiteral("\"a.dwg\" \"B.DWG\""));
        QMetaObject::invokeMethod(&chooser, "accept");
    });
    QStringList chosen = dialogs.chooseDrawings();
    // Sorted because the answer's order is not checked. Uppercase sorts first, so B.DWG precedes
    // a.dwg.
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{folder.file(QStringLiteral("B.DWG")), folder.file(QStringLiteral("a.dwg"))}));

    // A rejected chooser answers an empty list.
    WhenShown<QFileDialog>(panel, [](QFileDialog& chooser) { chooser.reject(); });
    EXPECT_TRUE(dialogs.chooseDrawings().isEmpty());
}

// The chooser speaks Chinese like the panel, and opens where drawings were last added from, in
// this run or an earlier one, while that folder exists; else in the Documents folder.
TEST(SkinFavouritesDialogs, ChooserIsChineseAndOpensWhereDrawingsWereLastAdded)
{
    test::UseScreen(1600, 1200);
    test::UseTestHome();
    // static, so the translations are installed only once per process, however many times this
    // test body runs.
    static const bool translated = InstallQtChineseTranslations(*qApp);
    ASSERT_TRUE(translated) << "Qt's zh_CN translations are missing (qt6-translations-l10n)";
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    // Held in a unique_ptr so the folder can be deleted partway through to reach the fallback.
    auto drawings = std::make_unique<test::TempDir>();
    ASSERT_TRUE(QFile::copy(kDrawing, drawings->file(QStringLiteral("a.dwg"))));

    // Picks a.dwg from the drawings folder when pick is set, else cancels; gives where it opened.
    const auto choose = [&](SkinFavouritesDialogs& dialogs, bool pick) {
        QString openedIn;
        QStringList buttons;
        // openedIn and buttons are captured by reference. They are still alive when the timer
        // fires, because it fires inside chooseDrawings, before choose returns.
        WhenShown<QFileDialog>(panel, [&](QFileDialog& chooser) {
            // Read before any setDirectory, so it is the folder the chooser opened in.
            openedIn = chooser.directory().absolutePath();
            for (const QPushButton* button : chooser.findChildren<QPushButton*>())
                buttons << button->text();
            if (!pick) {
                chooser.reject();
                return;
            }
            chooser.setDirectory(drawings->path());
            chooser.selectFile(QStringLiteral("a.dwg"));
            QMetaObject::invokeMethod(&chooser, "accept");
        });
        const QStringList chosen = dialogs.chooseDrawings();
        EXPECT_EQ(chosen.isEmpty(), !pick);
        // The button texts show the translation: the Chinese cancel text is present and no English
        // Cancel.
        EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << buttons.join(u'|').toStdString();
        EXPECT_FALSE(buttons.join(u'|').contains(QStringLiteral("Cancel"))) << buttons.join(u'|').toStdString();
        return openedIn;
    };

    SkinFavouritesDialogs first(&panel, settings);
    EXPECT_EQ(choose(first, false), QDir(DocumentsFolder()).absolutePath()) << "nothing added yet";
    // This call picks from the drawings folder, and that pick is what the next chooser opens in.
    EXPECT_EQ(choose(first, true), QDir(DocumentsFolder()).absolutePath()) << "a cancel is not remembered";
    EXPECT_EQ(choose(first, false), drawings->path());
    // A new SkinFavouritesDialogs on the same Settings opens where the first one last added from,
    // so the folder is kept in the settings, not only in the object.
    SkinFavouritesDialogs nextRun(&panel, settings);
    EXPECT_EQ(choose(nextRun, false), drawings->path());
    drawings.reset();
    EXPECT_EQ(choose(nextRun, false), QDir(DocumentsFolder()).absolutePath()) << "the folder is gone";
}

TEST(SkinFavouritesDialogs, CollectShowsTheBlockFilesPreviewAndAnswersTheCollectResult)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    SkinFavouritesDialogs dialogs(&panel, settings);
    // The preview square in design units; each expected preview is fitted to its size.
    const QRect square = DesignRect(21, 51, 101, 131);
    // A missing file gives the default thumbnail, fitted the same way. The answer is whatever the
    // folder callback returns.
    struct Case {
        const char* name;
        QString file;
        QImage preview;
        bool collected;
    } cases[] = {
        {"drawing", kDrawing, FitThumbnail(ReadDwgPreview(kDrawing), square.width(), square.height()), true},
        {"missing file", QStringLiteral("/nonexistent/x.dwg"), FitThumbnail(DefaultThumbnail(), square.width(), square.height()), false},
    };
    for (const Case& c : cases) {
        WhenShown<CCollectiondlg>(panel, [&c](CCollectiondlg& shown) {
            EXPECT_EQ(shown.preview(), c.preview) << c.name;
            // Accepting hands the dialog's folder, the only one offered, to the callback given to
            // collectBlock.
            test::Press(&shown, CFolderChoiceDlg::AcceptId);
        });
        QString into;
        // collectBlock answers what the callback answers, and the callback gets the folder name
        // from the list passed in.
        const bool collected = dialogs.collectBlock(QStringLiteral("椅子"), c.file, false, {QStringLiteral("收藏夹1")},
                                                    [&](const QString& folder) {
                                                        into = folder;
                                                        return c.collected;
                                                    });
        EXPECT_EQ(collected, c.collected) << c.name;
        EXPECT_EQ(into, QStringLiteral("收藏夹1")) << c.name;
    }
}

TEST(SkinFavouritesDialogs, EditNamePicksTheDialogOfTheMode)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    SkinFavouritesDialogs dialogs(&panel, settings);
    struct Case {
        const char* name;
        NameDialogMode mode;
        QString accept;
    } cases[] = {
        {"new folder", NameDialogMode::NewFolder, QStringLiteral("新建")},
        {"rename folder", NameDialogMode::RenameFolder, QStringLiteral("重命名")},
        {"rename block", NameDialogMode::RenameBlock, QStringLiteral("重命名")},
    };
    for (const Case& c : cases) {
        // The dialog shows the name given to editName. The accept button's text depends on the
        // mode: one text for NewFolder, another shared by both renames.
        WhenShown<CFolderNameDlg>(panel, [&c](CFolderNameDlg& shown) {
            EXPECT_EQ(test::ButtonById(&shown, CFolderNameDlg::AcceptId)->text(), c.accept) << c.name;
            EXPECT_EQ(shown.typed(), QStringLiteral("床")) << c.name;
            test::Press(&shown, CFolderNameDlg::AcceptId);
        });
        QString typed;
        // editName answers true when the callback accepts, and passes the typed text through
        // unchanged.
        EXPECT_TRUE(dialogs.editName(c.mode, QStringLiteral("床"), [&typed](const QString& text) {
            typed = text;
            return NameAnswer{NameAnswer::Accept};
        })) << c.name;
        EXPECT_EQ(typed, QStringLiteral("床")) << c.name;
    }
}

TEST(SkinFavouritesDialogs, ShareRunsTheRequestOffThePanelThread)
{
    test::UseScreen(1600, 1200);
    QWidget panel;
    panel.show();
    test::TempDir config;
    Settings settings(config.file(QStringLiteral("blockdock.ini")));
    SkinFavouritesDialogs dialogs(&panel, settings);
    // Atomic because the worker thread writes it while the test thread later reads it.
    std::atomic<bool> offPanelThread = false;
    const std::thread::id panelThread = std::this_thread::get_id();
    WhenShown<ShareDialog>(panel, [](ShareDialog& shown) {
        EXPECT_EQ(shown.shareKind(), QStringLiteral("家具"));
        test::Press(&shown, ShareDialog::ShareId);
        // The answer arrives while the dialog runs; then it is closed.
        QTimer::singleShot(0, &shown, [&shown] {
            // Queued on the dialog, so it starts after Press returns. It pumps events for up to
            // 500 × 10 ms, 5 s, until the worker's false answer turns the result to 0.
            for (int i = 0; i < 500 && shown.shareResult() == -1; ++i)
                QTest::qWait(10);
            EXPECT_EQ(shown.shareResult(), 0);
            test::Press(&shown, ShareDialog::CancelId);
        });
    });
    // Returns false, which is why the timer above expects result 0.
    dialogs.shareFavourites({QStringLiteral("家具"), QStringLiteral("门窗")}, [&] {
        offPanelThread = std::this_thread::get_id() != panelThread;
        return false;
    });
    // The worker's call ended before the result became 0, and the dialog was closed only after
    // that, so the flag is set by now.
    EXPECT_TRUE(offPanelThread);
}

} // namespace
} // namespace blockdock
