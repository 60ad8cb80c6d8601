/*
 * Runs PanelController on its own, with a view that records calls and a virtual timer service, and
 * without the panel fixture. RecordingView turns each show, hide, repaint and quit into a string
 * in call order and reports a fixed 755 by 454 client area. The fixture routes every firing of a
 * virtual timer into handleTimer, so advancing the timers runs the controller's deferred work.
 * Tests send host commands as UM_HOST_COMMAND messages and texts through handleCopyData, then
 * check the log and the state.
 */
#include "PanelController.h"
#include "PanelView.h"
#include "VirtualTimerService.h"

#include "../support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace blockdock {
namespace {

// Only these overrides record anything. The repaint string holds the exact rectangle, as "repaint
// x,y WxH", so one comparison checks position and size together.
class RecordingView final : public PanelView {
public:
    void showPanel() override { calls.push_back("show"); }
    void hidePanel() override { calls.push_back("hide"); }
    void repaint(int x, int y, int width, int height) override
    {
        calls.push_back("repaint " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    // The right-edge repaint is worked out from this width: 755 minus a 35-pixel strip puts it at
    // x 720.
    int clientWidth() const override { return 755; }
    int clientHeight() const override { return 454; }
    void quit(int exitCode) override { calls.push_back("quit " + std::to_string(exitCode)); }

    std::vector<std::string> calls;
};

class PanelControllerTest : public testing::Test {
protected:
    // The handler is set before any test body runs, so a timer the controller starts always comes
    // back to it. view and timers are declared before controller, so both exist before it takes
    // them.
    PanelControllerTest()
    {
        timers.setHandler([this](int id) { controller.handleTimer(id); });
    }

    // The command code goes in the first parameter and the window handle or value in the second.
    void hostCommand(std::uint64_t code, std::int64_t lParam) { controller.handleMessage({UM_HOST_COMMAND, code, lParam}); }

    RecordingView view;
    VirtualTimerService timers;
    PanelController controller{view, timers};
};

TEST_F(PanelControllerTest, ShowTakesTheHostHandleAndRepaintsTheRightEdgeOnce)
{
    hostCommand(1, 0x1234);
    EXPECT_EQ(controller.state().hostWindow, 0x1234u);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"show"}));
    timers.advance(399);
    EXPECT_EQ(view.calls.size(), 1u);
    timers.advance(5000);
    // At this scale the strip is 35 wide, so the rectangle is 755 - 35 = 720 across, from the top,
    // with the full client height of 454.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"show", "repaint 720,0 35x454"}));
}

TEST_F(PanelControllerTest, HideEndAndClearOperationCountOnlyFromTheHostWindowOnItsLow32Bits)
{
    controller.state().hostWindow = 0xFFFFFFFF80000001ull;  // a negative handle, sign-extended
    controller.state().hostOperation = QStringLiteral("YL");

    hostCommand(3, 0x80000002);
    hostCommand(4, 0x80000002);
    hostCommand(2, 0x80000002);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(controller.state().hostOperation, QStringLiteral("YL"));

    hostCommand(3, 0x80000001);  // the same low 32 bits
    hostCommand(4, 0x7FFFFFFF80000001);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"hide"}));
    EXPECT_EQ(controller.state().hostOperation, QString());
}

TEST_F(PanelControllerTest, EndHidesDeletesTheSearchFolderAndQuitsWithZero)
{
    // HOME and XDG_CONFIG_HOME point into a temporary directory, so the Documents/Tessellary
    // folder and the settings the controller touches are created there.
    test::TempDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral("config")).toUtf8());
    const QString search = home.file(QStringLiteral("Documents/Tessellary/search/class"));
    ASSERT_TRUE(QDir().mkpath(search));

    // The end command counts only because its second parameter equals the stored host window.
    controller.state().hostWindow = 77;
    hostCommand(2, 77);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"hide", "quit 0"}));
    EXPECT_FALSE(QFileInfo::exists(home.file(QStringLiteral("Documents/Tessellary/search"))));
    // Only the search folder goes; its parent folder is kept.
    EXPECT_TRUE(QFileInfo::exists(home.file(QStringLiteral("Documents/Tessellary"))));
}

TEST_F(PanelControllerTest, IdentityAndOperationFromTheHost)
{
    struct Case {
        const char* text;
        int userId;
        const char* token;
    } cases[] = {
        {"25&^&t&^&x", 25, "t&^&x"},  // only the first separator splits
        {"&^&abc", 1, "abc"},         // no number: signed in without one
        {"abc", 1, "c"},              // no separator: the token from the third character
        {"7x&^&tok", 7, "tok"},       // the number is a decimal prefix
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(controller.handleCopyData(416, QString::fromUtf8(c.text)));
        EXPECT_EQ(controller.state().userId, c.userId) << c.text;
        EXPECT_EQ(controller.state().usertoken, QString::fromUtf8(c.token)) << c.text;
    }

    controller.handleCopyData(415, QStringLiteral("token2"));
    controller.handleCopyData(413, QStringLiteral("PMMC"));
    EXPECT_EQ(controller.state().usertoken, QStringLiteral("token2"));
    EXPECT_EQ(controller.state().hostOperation, QStringLiteral("PMMC"));

    // 0x00000001FFFFFFFE drops its high word, and 0xFFFFFFFE read as a signed 32-bit value is -2.
    hostCommand(5, 0x00000001FFFFFFFE);  // the low 32 bits, signed
    EXPECT_EQ(controller.state().userId, -2);
}

TEST_F(PanelControllerTest, SystemCloseClearsTheOperationAndEndsTheRun)
{
    controller.state().hostOperation = QStringLiteral("YL");
    controller.handleSystemClose();
    EXPECT_EQ(controller.state().hostOperation, QString());
    // No host window was set, yet the run still ends with exit code 0, and nothing is hidden
    // before the quit.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"quit 0"}));
}

} // namespace
} // namespace blockdock
