// Every fixed text of the panel, its controls and its prompts, at scale 1, 1.28, 1.5 and 2: none
// is cut, and none is smaller than 11 pixels. The texts are recorded as the real code
// paints them, so a box measured for a narrower face than the one installed shows up here.

#include "BlockdockDlg.h"
#include "ManualMessagePump.h"
#include "PanelIds.h"
#include "PanelPainter.h"
#include "PanelState.h"
#include "PopTipDlg.h"
#include "TextRecorder.h"
#include "UiTestSupport.h"
#include "controls/SkinButton.h"
#include "tabs/ClassListCtrl.h"

#include <QEnterEvent>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace blockdock {
namespace {

// Screens giving scale 1, 1.28, 1.5 and 2.
const QSize kScreens[] = {QSize(1600, 1200), QSize(1920, 1080), QSize(2250, 1200), QSize(3000, 1600)};

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

void ExpectUncut(const std::vector<test::DrawnText>& texts, const QString& where)
{
    test::ExpectUncut(texts, where, CurrentDisplayScale().scaleFactor);
}

// Every state of the panel's own surface that shows a fixed text.
std::vector<std::function<void(PanelState&, int&)>> PanelStates()
{
    std::vector<std::function<void(PanelState&, int&)>> states;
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
    states.push_back([](PanelState& s, int&) {
        s.tabs = {U("最近使用"), U("我的收藏"), U("图库")};
        s.currentTab = 2;
        s.categoryCount = 3;
        s.updateAvailable = true;
    });
    for (int tab : {0, 2})
        states.push_back([=](PanelState& s, int&) { s.currentTab = tab; });
    states.push_back([](PanelState& s, int&) {
        s.currentTab = 0;
        s.categoryCount = 5;
    });
    for (int sync : {-1, 0, 1, 2, 3, 4}) {
        states.push_back([=](PanelState& s, int&) {
            s.currentTab = 1;
            s.favouritesSyncState = sync;
        });
    }
    for (int search : {0, 1, 2, 3}) {
        for (bool idle : {true, false}) {
            states.push_back([=](PanelState& s, int&) {
                s.panelMode = PanelMode::Search;
                s.searchState = search;
                s.searchIdle = idle;
            });
        }
    }
    states.push_back([](PanelState& s, int& results) {
        s.panelMode = PanelMode::Search;
        results = 123;
    });
    return states;
}

TEST(FixedTexts, PanelSurfaceInEveryState)
{
    for (const QSize& screen : kScreens) {
        test::UseScreen(screen.width(), screen.height());
        const int w = Scaled(755);
        const int h = Scaled(454);
        for (const auto& apply : PanelStates()) {
            PanelState state;
            int results = 0;
            apply(state, results);
            test::TextRecordingDevice device(QSize(w, h));
            {
                QPainter painter(&device);
                PaintPanel(painter, {state, w, h, results, false});
            }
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
        auto* tabs = static_cast<CClassListCtrl*>(window.control(kTabList));
        tabs->setTabs({U("最近使用"), U("我的收藏")});
        tabs->selectTab(1);
        // Each button alone, in its plain, hovered and selected looks.
        for (CSkinButton* button : window.findChildren<CSkinButton*>()) {
            if (button->text().isEmpty())
                continue;
            button->show();
            for (int look = 0; look < 3; ++look) {
                if (look == 1) {
                    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
                    QApplication::sendEvent(button, &enter);
                }
                button->setSelected(look == 2);
                test::TextRecordingDevice device(button->size());
                device.render(*button);
                EXPECT_FALSE(device.texts.empty()) << button->text().toStdString();
                ExpectUncut(device.texts, QStringLiteral("button %1").arg(button->id()));
            }
        }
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
            const bool two = *prompt.cancel != '\0';
            dialog.SetupPrompt(U(prompt.caption), two, U(prompt.line1), U(prompt.line2), U(prompt.ok), U(prompt.cancel));
            dialog.setAttribute(Qt::WA_DontShowOnScreen);
            dialog.show();
            test::TextRecordingDevice device(dialog.size());
            device.render(dialog);
            EXPECT_GE(device.texts.size(), two ? 4u : 3u);
            ExpectUncut(device.texts, U(prompt.line1));
        }
    }
}

} // namespace
} // namespace blockdock
