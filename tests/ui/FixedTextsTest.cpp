// Every fixed text of the panel, its controls, its prompts and the favourites' dialogs, at scale 1,
// 1.28, 1.5 and 2: none is cut, and none is smaller than 11 pixels. The texts are recorded as the
// real code paints them, so a box measured for a narrower face than the one installed shows up here.

#include "BlockdockDlg.h"
#include "DesignRect.h"
#include "ManualMessagePump.h"
#include "PanelIds.h"
#include "PanelPainter.h"
#include "PanelState.h"
#include "PopTipDlg.h"
#include "TextRecorder.h"
#include "UiTestSupport.h"
#include "controls/SkinButton.h"
#include "favourites/DialogTestSupport.h"
#include "favourites/FolderChoiceDlg.h"
#include "favourites/FolderNameDlg.h"
#include "favourites/ShareDialog.h"
#include "favourites/ShareSelComboBox.h"
#include "tabs/ClassListCtrl.h"

#include <QEnterEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace blockdock {
namespace {

// Screens giving scale 1, 1.28, 1.5 and 2.
const QSize kScreens[] = {QSize(1600, 1200), QSize(1920, 1080), QSize(2250, 1200), QSize(3000, 1600)};

// Builds a QString from UTF-8 bytes, so the Chinese literals below reach the widgets as the
// characters written.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Judges cutting at the scale factor of the screen last set by test::UseScreen, so it must run
// after UseScreen for the screen whose texts were just painted.
void ExpectUncut(const std::vector<test::DrawnText>& texts, const QString& where)
{
    test::ExpectUncut(texts, where, CurrentDisplayScale().scaleFactor);
}

// Every state of the panel's own surface that shows a fixed text.
std::vector<std::function<void(PanelState&, int&)>> PanelStates()
{
    // Each entry fills in a fresh PanelState, and the int& lets a state choose the result count
    // handed to PaintPanel; all but the last leave it at 0.
    std::vector<std::function<void(PanelState&, int&)>> states;
    // Three download states, each requested or not, give six states; each has one pending library
    // and a status block name, so the download texts have names to show.
    for (int download : {1, 2, 3}) {
        for (bool requested : {true, false}) {
            states.push_back([=](PanelState& s, int&) {
                s.downloadState = download;
                s.downloadRequested = requested;
                s.pendingLibraries = {U("图库")};
                s.statusBlockName = U("图块");
            });
        }
    }
    states.push_back([](PanelState& s, int&) { s.statusBlockName = U("图块"); });  // the double-click hint
    // The tab strip with three tabs, the third selected, three categories and an update offered.
    states.push_back([](PanelState& s, int&) {
        s.tabs = {U("最近使用"), U("我的收藏"), U("图库")};
        s.currentTab = 2;
        s.categoryCount = 3;
        s.updateAvailable = true;
    });
    for (int tab : {0, 2})
        states.push_back([=](PanelState& s, int&) { s.currentTab = tab; });
    // The first tab with five categories.
    states.push_back([](PanelState& s, int&) {
        s.currentTab = 0;
        s.categoryCount = 5;
    });
    // The favourites tab (tab 1) in each sync state from -1 to 4.
    for (int sync : {-1, 0, 1, 2, 3, 4}) {
        states.push_back([=](PanelState& s, int&) {
            s.currentTab = 1;
            s.favouritesSyncState = sync;
        });
    }
    // Four search states, each idle and busy: eight states in search mode.
    for (int search : {0, 1, 2, 3}) {
        for (bool idle : {true, false}) {
            states.push_back([=](PanelState& s, int&) {
                s.panelMode = PanelMode::Search;
                s.searchState = search;
                s.searchIdle = idle;
            });
        }
    }
    // Search mode with 123 results, so the result-count text carries a three-digit number.
    states.push_back([](PanelState& s, int& results) {
        s.panelMode = PanelMode::Search;
        results = 123;
    });
    // 26 states in all: 6 + 1 + 1 + 2 + 1 + 6 + 8 + 1.
    return states;
}

TEST(FixedTexts, PanelSurfaceInEveryState)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        // Scaled is read after UseScreen, so the panel takes its 755 x 454 design size at this
        // screen's scale.
        const int w = Scaled(755);
        const int h = Scaled(454);
        for (const auto& apply : PanelStates()) {
            PanelState state;
            int results = 0;
            apply(state, results);
            // A new device for each state keeps the texts of one state from mixing with the next.
            test::TextRecordingDevice device(QSize(w, h));
            {
                // The painter lives in its own block, so it ends, and painting is finished, before
                // the recorded texts are read.
                QPainter painter(&device);
                PaintPanel(painter, {state, w, h, results, false});
            }
            // A state that recorded no text would pass the cut check without checking anything.
            EXPECT_FALSE(device.texts.empty());
            ExpectUncut(device.texts, QStringLiteral("panel"));
        }
    }
}

TEST(FixedTexts, PanelControls)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        ManualMessagePump pump;
        CBlockdockDlg window(pump);
        // The tab list control is taken to be a CClassListCtrl; it gets two tabs with the second
        // selected, so the button pass sees a selected tab.
        auto* tabs = static_cast<CClassListCtrl*>(window.control(kTabList));
        tabs->setTabs({U("最近使用"), U("我的收藏")});
        tabs->selectTab(1);
        // Each button alone, in its plain, hovered and selected looks.
        for (CSkinButton* button : window.findChildren<CSkinButton*>()) {
            // Buttons without a caption draw no text and would fail the non-empty check.
            if (button->text().isEmpty())
                continue;
            button->show();
            // Look 0 is plain, 1 follows an enter event at (1, 1), and 2 is selected; no leave
            // event is sent, so look 2 is drawn after the enter as well.
            for (int look = 0; look < 3; ++look) {
                if (look == 1) {
                    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                    QApplication::sendEvent(button, &enter);
                }
                button->setSelected(look == 2);
                test::TextRecordingDevice device(button->size());
                device.render(*button);
                EXPECT_FALSE(device.texts.empty()) << button->text().toStdString();
                // The button's id names the failing button.
                ExpectUncut(device.texts, QStringLiteral("button %1").arg(button->id()));
            }
        }
        // Both rows are selected in turn, so each tab is drawn selected once.
        for (int row = 0; row < 2; ++row) {
            test::TextRecordingDevice device(tabs->size());
            tabs->selectTab(row);
            tabs->show();
            device.render(*tabs);
            ExpectUncut(device.texts, QStringLiteral("tab list"));
        }
    }
}

TEST(FixedTexts, EveryPrompt)
{
    // An empty cancel text marks a one-button prompt; an empty second line is allowed.
    struct Prompt {
        const char* caption;
        const char* line1;
        const char* line2;
        const char* ok;
        const char* cancel;
    } prompts[] = {
        {"收藏图块", "网络异常，请检查网络后重试", "", "确定", ""},
        {"收藏图块", "图块收藏失败，请重试。", "", "确定", ""},
        {"收藏图块", "此位置包含同名图块", "是否替换", "替换", "取消"},
        {"收藏图块", "图块收藏成功", "", "查看收藏", "关闭"},
        {"移动图块", "此位置包含同名图块", "是否要替换？", "替换", "取消移动"},
        {"Plinthos", "收藏失败", "请先连接网络，然后重试", "确定", ""},
        {"Plinthos", "收藏失败，然后重试", "", "确定", ""},
        {"删除图块", "删除失败", "请检查网络后重试", "确定", ""},
        {"删除图块", "删除失败，请重试", "", "确定", ""},
        {"删除文件夹", "确定要删除该收藏夹所有图块么？", "", "删除", "取消"},
        {"删除文件夹", "删除失败，请重试", "", "确定", ""},
        {"删除文件夹", "删除失败，请检查网络", "", "确定", ""},
        {"Plinthos", "已达到分类上限", "", "确定", ""},
        {"Plinthos", "正在下载或更新，请稍候重试", "", "确定", ""},
        {"Plinthos", "下载失败，请重试", "", "确定", ""},
        {"插入图块", "文件未下载，请稍后", "", "确定", ""},
        {"修改名称", "文件未下载，请稍后", "", "确定", ""},
        {"Plinthos", "最多可添加101个分类", "", "去管理", ""},
    };
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        for (const Prompt& prompt : prompts) {
            CPopTipDlg dialog(nullptr);
            // True only when the cancel text is not empty, e.g. "替换" / "取消" gives a two-button
            // prompt.
            const bool two = *prompt.cancel != '\0';
            dialog.SetupPrompt(U(prompt.caption), two, U(prompt.line1), U(prompt.line2), U(prompt.ok), U(prompt.cancel));
            // Lets show() lay the dialog out and size it without opening a window on the screen.
            dialog.setAttribute(Qt::WA_DontShowOnScreen);
            dialog.show();
            test::TextRecordingDevice device(dialog.size());
            device.render(dialog);
            // At least the caption, the first line and the OK button, plus cancel for two buttons;
            // the second line may be empty, so it is not counted.
            EXPECT_GE(device.texts.size(), two ? 4u : 3u);
            // The first line names the failing prompt.
            ExpectUncut(device.texts, U(prompt.line1));
        }
    }
}

// What the widget and its visible children paint, as they are now.
std::vector<test::DrawnText> Recorded(QWidget& widget)
{
    test::TextRecordingDevice device(widget.size());
    device.render(widget);
    return device.texts;
}

// The fixed texts a dialog should show are all drawn, and nothing it draws is cut, but for runs
// that belong only to the user's data: a block or folder name may be cut with an ellipsis.
void ExpectFixedTexts(const std::vector<test::DrawnText>& texts, const QStringList& data, const QStringList& fixed,
                      const QString& where)
{
    // True when the run is part of any text in the list, e.g. a cut run "客厅与" is part of the
    // folder name.
    const auto partOf = [](const QStringList& list, const QString& run) {
        return std::any_of(list.begin(), list.end(), [&run](const QString& text) { return text.contains(run); });
    };
    std::vector<test::DrawnText> own;
    QString joined;
    for (const test::DrawnText& drawn : texts) {
        // The ellipsis is removed before matching, so a cut run still reads as part of the data it
        // came from.
        const QString shown = QString(drawn.text).remove(QChar(0x2026));
        // A run is dropped only when it belongs to the data and to no fixed text; empty runs are
        // kept and checked.
        if (!shown.isEmpty() && partOf(data, shown) && !partOf(fixed, shown))
            continue;
        own.push_back(drawn);
        // Kept runs are joined in drawing order, so a fixed text drawn in several pieces is still
        // found.
        joined += drawn.text;
    }
    for (const QString& text : fixed)
        EXPECT_TRUE(joined.contains(text)) << where.toStdString() << ": \"" << text.toStdString() << "\" not drawn";
    ExpectUncut(own, where);
}

TEST(FixedTexts, CollectAndMoveDialogs)
{
    // The name and the folder are data and may be shown cut.
    const QString name = U("客厅里那张最长的大理石餐桌与八把椅子的立面和剖面详图.dwg");
    const QString folder = U("客厅与餐厅的全部家具和灯具以及窗帘");
    // The short folder is checked in the dropped list; the long one is data and may be cut.
    const QStringList folders{folder, U("厨房")};
    const QStringList data{name, folder};
    const QStringList collectTexts{U("收藏图块"), U("图块名："), U("收藏到：Plinthos>我的收藏>"), U("收藏"), U("取消")};
    const QStringList moveTexts{U("移动图块"), U("图块名："), U("移动到：Plinthos>我的收藏>"), U("移动"), U("取消")};
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        const QString scale = QString::number(CurrentDisplayScale().scaleFactor);

        // The warning callback records the dialog while the accept action runs; it needs the
        // dialog's address, which exists only after construction, so self is set just after.
        QWidget* self = nullptr;
        std::vector<test::DrawnText> warned;
        // The callback refuses the name by returning false, which keeps the dialog open for the
        // warning.
        CCollectiondlg collect(nullptr, name, QImage(), true, folders, [&](const QString&) {
            warned = Recorded(*self);
            return false;
        });
        self = &collect;
        CMoveCollectBlkDlg move(nullptr, name, QImage(), folders, [](const QString&) { return false; });
        // Both dialogs are CFolderChoiceDlg, so one pass checks each with its own fixed texts and
        // label.
        const struct {
            CFolderChoiceDlg* dialog;
            QStringList texts;
            QString where;
        } dialogs[] = {{&collect, collectTexts, U("collect")}, {&move, moveTexts, U("move")}};
        for (const auto& [dialog, texts, where] : dialogs) {
            dialog->show();
            ExpectFixedTexts(Recorded(*dialog), data, texts, where + U(" at ") + scale);
            // A click on the centre of the folder box opens the drop-down folder list checked
            // next.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->folderBox().center());
            auto* list = dialog->findChild<ShareSelComboBox*>();
            ASSERT_TRUE(list->isVisible());
            // In the list only the short folder must show whole; the long one is data.
            ExpectFixedTexts(Recorded(*list), data, {U("厨房")}, where + U(" folder list at ") + scale);
            // The list is hidden before the next dialog is checked.
            list->hide();
        }
        // The name warning shows as the accept button is pressed, while the dialog runs the action.
        test::Press(&collect, CFolderChoiceDlg::AcceptId);
        // The name warning must be set after the press.
        ASSERT_TRUE(collect.nameWarning());
        // The texts checked are the ones recorded inside the callback, during the press, not after
        // it.
        ExpectFixedTexts(warned, data, {U("收藏图块"), U("图块名："), U("包含特殊字符，请修改")}, U("collect warning at ") + scale);
    }
}

TEST(FixedTexts, NameDialogsInEveryErrorState)
{
    // Longer than the edit takes.
    const QString typed = U("阳台与露台上全部的花架座椅遮阳棚晾衣架和那几盆已经长得很高很高的绿植与盆景的平面及立面与剖面详细大样图");
    // newFolder picks CNewFolderDlg; otherwise CModifyFolderDlg renames a folder or, with block
    // set, a block.
    struct Mode {
        const char* where;
        bool newFolder, block;
        QStringList texts;
    } modes[] = {
        {"new folder", true, false, {U("新建文件夹"), U("文件夹名："), U("新建"), U("关闭")}},
        {"rename folder", false, false, {U("重命名"), U("文件夹名："), U("关闭")}},
        {"rename block", false, true, {U("重命名"), U("图块名"), U("关闭")}},
    };
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        for (const Mode& mode : modes) {
            // The callback keeps the dialog open and reports error 0 to 3, so each error state is
            // drawn in turn.
            for (int error = 0; error <= 3; ++error) {
                const auto stay = [error](const QString&) { return NameAnswer{NameAnswer::StayOpen, error}; };
                std::unique_ptr<CFolderNameDlg> dialog;
                if (mode.newFolder)
                    dialog = std::make_unique<CNewFolderDlg>(nullptr, typed, stay);
                else
                    dialog = std::make_unique<CModifyFolderDlg>(nullptr, mode.block, typed, stay);
                dialog->show();
                // Pressing accept runs the callback, which sets the error state checked next.
                test::Press(dialog.get(), CFolderNameDlg::AcceptId);
                ASSERT_EQ(dialog->errorState(), error);
                QStringList texts = mode.texts;
                // With an error, its line is a fixed text that must be drawn whole; error 0 shows
                // none.
                if (error > 0)
                    texts.append(dialog->errorLine());
                // The typed name is data, so only it may be cut in the edit.
                ExpectFixedTexts(Recorded(*dialog), {typed}, texts,
                                 QStringLiteral("%1, error %2 at %3").arg(U(mode.where)).arg(error).arg(CurrentDisplayScale().scaleFactor));
            }
        }
    }
}

TEST(FixedTexts, ShareDialogChoosingRunningDoneAndFailed)
{
    const QStringList kinds{U("家具"), U("门窗")};
    const QStringList invitation{U("分享收藏"), U("将收藏分享给Tinydraft"), U("完善图库素材")};
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        const QString scale = QString::number(CurrentDisplayScale().scaleFactor);

        // The share action succeeds; this dialog is only drawn while a kind is chosen.
        ShareDialog choosing(nullptr, kinds, [] { return true; });
        choosing.show();
        ExpectFixedTexts(Recorded(choosing), {}, invitation + QStringList{U("选择种类"), U("家具"), U("分享"), U("取消")},
                         U("choosing at ") + scale);
        // A click on the centre of the design rectangle from (77, 214) to (171, 238) opens the
        // kind list checked next.
        QTest::mouseClick(&choosing, Qt::LeftButton, {}, DesignRect(77, 214, 171, 238).center());
        auto* list = choosing.findChild<ShareSelComboBox*>();
        ASSERT_TRUE(list->isVisible());
        ExpectFixedTexts(Recorded(*list), {}, kinds, U("kind list at ") + scale);
        list->hide();

        // The success pause outlasts the test, so the request stays running.
        ShareDialog running(nullptr, kinds, [] { return true; }, {1000, 600000});
        running.show();
        test::Press(&running, ShareDialog::ShareId);
        ExpectFixedTexts(Recorded(running), {}, invitation + QStringList{U("正在分享"), U("取消")}, U("running at ") + scale);

        // A one-unit pause lets the dialog reach its success state, which WaitFor sees as result
        // 1.
        ShareDialog done(nullptr, kinds, [] { return true; }, {1000, 1});
        done.show();
        test::Press(&done, ShareDialog::ShareId);
        ASSERT_TRUE(test::WaitFor([&] { return done.shareResult() == 1; }));
        ExpectFixedTexts(Recorded(done), {}, {U("分享收藏"), U("感谢您的分享"), U("分享成功"), U("关闭")}, U("done at ") + scale);

        // The share action fails, so the dialog reaches result 0 and offers to share again.
        ShareDialog failed(nullptr, kinds, [] { return false; }, {1000, 1});
        failed.show();
        test::Press(&failed, ShareDialog::ShareId);
        ASSERT_TRUE(test::WaitFor([&] { return failed.shareResult() == 0; }));
        ExpectFixedTexts(Recorded(failed), {}, invitation + QStringList{U("分享失败，请检查网络"), U("重新分享"), U("关闭")},
                         U("failed at ") + scale);
    }
}

} // namespace
} // namespace blockdock
