// The host's messages to the panel and the panel's requests to the host.

#include "PanelFixture.h"

#include "PanelIds.h"

#include <QFileInfo>

namespace blockdock::test {
namespace {

using Strings = std::vector<std::string>;

// Adds nothing to PanelFixture; each test drives the fixture's controller through hostCommand,
// handleCopyData and hostRequests and reads the fake view, host, prompts and timers.
class HostProtocolTest : public PanelFixture {};

TEST_F(HostProtocolTest, ShowTakesTheHostHandleAndRepaintsTheRightEdgeOnce)
{
    // Command 1 stores the handle and shows the panel at once, but the repaint of the right edge
    // waits on a timer. Nothing has fired after 399 ms, and exactly one repaint has fired after
    // 5399 ms.
    hostCommand(1, 0x1234);
    EXPECT_EQ(state().hostWindow, 0x1234u);
    EXPECT_EQ(view.calls, (Strings{"show"}));
    timers.advance(399);
    EXPECT_TRUE(view.repaints.empty());
    timers.advance(5000);
    // The strip is 35 pixels scaled by kTestScale; at scale 1 it is 35, so the rectangle starts at
    // 755 - 35 = 720.
    const int strip = static_cast<int>(35 * kTestScale);
    ASSERT_EQ(view.repaints.size(), 1u);
    EXPECT_EQ(view.repaints[0].x, 755 - strip);
    EXPECT_EQ(view.repaints[0].width, strip);
    EXPECT_EQ(view.repaints[0].height, 454);
}

TEST_F(HostProtocolTest, HideEndAndClearOperationCountOnlyFromTheHostWindowOnItsLow32Bits)
{
    state().hostWindow = 0xFFFFFFFF80000001ull;  // a negative handle, sign-extended
    state().hostOperation = QStringLiteral("YL");

    // All three handles differ in their low 32 bits (…0002 against …0001), so hide (3), clear
    // operation (4) and end (2) are all ignored.
    hostCommand(3, 0x80000002);
    hostCommand(4, 0x80000002);
    hostCommand(2, 0x80000002);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(state().hostOperation, QStringLiteral("YL"));

    hostCommand(3, 0x80000001);  // the same low 32 bits
    // The high word differs from the stored one, yet the low 32 bits match, so the operation is
    // cleared.
    hostCommand(4, 0x7FFFFFFF80000001);
    EXPECT_EQ(view.calls, (Strings{"hide"}));
    EXPECT_EQ(state().hostOperation, QString());
}

TEST_F(HostProtocolTest, EndHidesSavesTheListsDeletesTheSearchFolderAndQuitsWithZero)
{
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen")});
    writeFile(root() + QStringLiteral("/RecentlyUse.xml"), 0);
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/search/class")));
    start();
    openLibrary(QStringLiteral("Kitchen"));
    // One insert gives the recently-used list an entry to save. The log is then cleared, so only
    // the end's calls are compared.
    action(3, 0);
    view.calls.clear();

    hostCommand(2, host.window);
    EXPECT_EQ(view.calls, (Strings{"hide", "quit 0"}));
    EXPECT_EQ(ads.saves, 1);
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/search")));
    QFile recent(root() + QStringLiteral("/RecentlyUse.xml"));
    ASSERT_TRUE(recent.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(recent.readAll()).contains(blockPath(QStringLiteral("Kitchen"), QStringLiteral("Chairs"), QStringLiteral("A"))));
}

TEST_F(HostProtocolTest, IdentityTokenAndOperationFromTheHost)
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
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        // Every case overwrites both userId and token, so the order of the cases does not matter.
        // Code 416 always returns false here.
        EXPECT_FALSE(controller.handleCopyData(416, QString::fromUtf8(c.text)));
        EXPECT_EQ(state().userId, c.userId) << c.text;
        EXPECT_EQ(state().usertoken, QString::fromUtf8(c.token)) << c.text;
    }

    // 415 replaces only the token and 413 only the operation word; neither touches userId.
    EXPECT_FALSE(controller.handleCopyData(415, QStringLiteral("token2")));
    EXPECT_FALSE(controller.handleCopyData(413, QStringLiteral("PMMC")));
    EXPECT_EQ(state().usertoken, QStringLiteral("token2"));
    EXPECT_EQ(state().hostOperation, QStringLiteral("PMMC"));

    hostCommand(5, 0x00000001FFFFFFFE);  // the low 32 bits, signed
    EXPECT_EQ(state().userId, -2);
}

TEST_F(HostProtocolTest, TextsEndAtTheirFirstZeroAndOddInputChangesNothing)
{
    const QString withZero = QStringLiteral("YL") + QChar(0) + QStringLiteral("PMMC");
    controller.handleCopyData(413, withZero);
    EXPECT_EQ(state().hostOperation, QStringLiteral("YL"));
    // The text is cut to "12", which has no separator. As with "abc", the user becomes 1 and the
    // token starts at the third character, which is past the end, so it is empty.
    controller.handleCopyData(416, QStringLiteral("12") + QChar(0) + QStringLiteral("&^&tok"));
    EXPECT_EQ(state().userId, 1);
    EXPECT_EQ(state().usertoken, QString());

    // A token of 524,287 characters is kept whole.
    const QString huge(524'287, QChar(u'字'));
    controller.handleCopyData(415, huge);
    EXPECT_EQ(state().usertoken.size(), huge.size());

    // Only the two fields the odd codes could change are copied for the comparison.
    const PanelState before = [this] {
        PanelState copy;
        copy.userId = state().userId;
        copy.hostOperation = state().hostOperation;
        return copy;
    }();
    // Unknown copy-data codes return false, and unknown host commands neither call the view nor
    // queue work on the pump.
    for (const std::uint32_t code : {0u, 410u, 417u, 0xFFFFFFFFu})
        EXPECT_FALSE(controller.handleCopyData(code, QStringLiteral("x")));
    for (const std::uint64_t code : {7ull, 0xFFFFFFFFFFFFFFFFull})
        hostCommand(code, host.window);
    EXPECT_EQ(state().userId, before.userId);
    EXPECT_EQ(state().hostOperation, before.hostOperation);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(pump.pending(), 0u);
}

TEST_F(HostProtocolTest, ReloadRunsOnlyForTheFavouritesAndMarksTheHostsRequest)
{
    favourites.loadResult = 1;
    // Code 411 returns true whatever its text, but only the exact text of the second call reloads
    // the favourites.
    EXPECT_TRUE(controller.handleCopyData(411, QStringLiteral("other")));
    EXPECT_EQ(favourites.loads, 0);

    EXPECT_TRUE(controller.handleCopyData(411, QStringLiteral("刷新我的收藏")));
    // The single load runs with the host-request flag set. Afterwards the sign-in wait is off and
    // the grid is shown.
    EXPECT_EQ(favourites.loadedWhileWaiting, (std::vector<bool>{true}));
    EXPECT_FALSE(state().waitingForHostSignIn);
    EXPECT_TRUE(view.isControlVisible(kThumbnailGrid));
}

TEST_F(HostProtocolTest, OpenShowsALibraryOrAFavouritesPathAndRaisesThePanel)
{
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen")});
    start();
    view.calls.clear();

    // A favourites path opens through the favourites, which need a signed-in user.
    EXPECT_TRUE(controller.handleCopyData(412, QStringLiteral("\\我的收藏\\厨房")));
    // A path that starts with a backslash loads the favourites once and raises the panel.
    EXPECT_EQ(favourites.loads, 1);
    EXPECT_EQ(view.calls, (Strings{"show"}));

    // Without the leading separator it is a library name, added to "Show.xml", unless the library
    // root uses the name itself.
    EXPECT_TRUE(controller.handleCopyData(412, QStringLiteral("我的收藏")));
    EXPECT_TRUE(controller.handleCopyData(412, QStringLiteral("厨房")));
    const std::vector<ShownLibrary> shown = ReadShowList(root());
    // Kitchen was listed before the two opens, and the first name is not added, so the second
    // entry is the new library.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].name, QStringLiteral("厨房"));

    EXPECT_TRUE(controller.handleCopyData(412, QStringLiteral("Kitchen")));
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
}

TEST_F(HostProtocolTest, OpenLeavesSearchModeFirstEvenRightAfterASearch)
{
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen")});
    start();
    controller.handleCopyData(414, QStringLiteral("chair"));
    EXPECT_EQ(state().panelMode, PanelMode::Search);
    EXPECT_EQ(search.started, QStringList{QStringLiteral("chair")});

    // Opening from search mode returns to Browse before anything else and pauses 500 ms before the
    // tab is chosen.
    controller.handleCopyData(412, QStringLiteral("Kitchen"));
    EXPECT_EQ(state().panelMode, PanelMode::Browse);
    EXPECT_EQ(clock.pauses, (std::vector<int>{500}));
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
    EXPECT_TRUE(view.isControlVisible(kTabList));
}

TEST_F(HostProtocolTest, FavouritesCommandAndSignOut)
{
    start();
    favourites.loadResult = 2;
    // Command 0 selects the favourites tab in both the state and the view. Command 6 then signs
    // out and falls back to the recently-used tab.
    hostCommand(0, 0);
    settle();
    EXPECT_EQ(state().currentTab, kFavouritesTab);
    EXPECT_EQ(view.tabSelection, kFavouritesTab);

    state().userId = 25;
    state().usertoken = QStringLiteral("t");
    hostCommand(6, 0);
    settle();
    EXPECT_EQ(state().userId, -1);
    EXPECT_EQ(state().usertoken, QString());
    EXPECT_EQ(state().currentTab, kRecentlyUsedTab);
}

TEST_F(HostProtocolTest, InsertSetsTheHostTextThenPostsTheCodeOfTheOperationWord)
{
    struct Case {
        const char* operation;
        int code;
    } cases[] = {{"YL", 10}, {"PMMC", 17}, {"pmmc", 9}, {"", 9}, {"yl", 9}};
    for (const Case& c : cases) {
        host.events.clear();
        state().hostOperation = QString::fromUtf8(c.operation);
        controller.hostRequests().requestInsert(QStringLiteral("/lib/块.dwg"));
        EXPECT_EQ(host.events, (Strings{"text /lib/块.dwg", "request " + std::to_string(c.code)})) << c.operation;
    }
}

TEST_F(HostProtocolTest, SignInWaitRemindsEveryThirdTickUntilTheHostWindowDies)
{
    prompts.beforeTick = [this](int ticks) {
        if (ticks == 10)
            host.alive = false;
    };
    // The wait posts 12 first and a 14 reminder on every third tick, so three reminders fit before
    // the host dies at tick 10. It then returns -2. The panel is hidden and disabled while the
    // wait lasts, and shown and enabled afterwards.
    EXPECT_EQ(controller.hostRequests().requestSignIn(), -2);
    EXPECT_EQ(prompts.waitInterval, 800);
    EXPECT_EQ(host.requests(), (std::vector<int>{12, 14, 14, 14}));
    EXPECT_EQ(view.calls, (Strings{"hide", "disable", "show", "enable"}));
}

TEST_F(HostProtocolTest, AnswersInsideTheWaitEndItWithTheirUser)
{
    struct Case {
        const char* name;
        std::function<void()> answer;
        int userId;
    } cases[] = {
        {"identity", [this] { controller.handleCopyData(416, QStringLiteral("25&^&tok")); }, 25},
        {"user number", [this] { hostCommand(5, -1); }, -1},
        {"sign out", [this] { hostCommand(6, 0); }, -1},
    };
    for (const Case& c : cases) {
        host.events.clear();
        // Answered before the first tick, so no tick is counted towards a reminder.
        prompts.beforeTick = [&](int ticks) {
            if (ticks == 0)
                c.answer();
        };
        prompts.ticks = 0;
        EXPECT_EQ(controller.hostRequests().requestSignIn(), c.userId) << c.name;
        EXPECT_EQ(host.requests(), (std::vector<int>{12})) << c.name;
    }
}

TEST_F(HostProtocolTest, FeedbackDisablesBeforeHidingAndTheTickCountCarriesOver)
{
    // Two counted ticks, then the host answers; the next wait reminds at its first tick.
    prompts.beforeTick = [this](int ticks) {
        if (ticks == 2)
            hostCommand(5, 30);
    };
    controller.handleCommand(kFeedbackButton);
    // Unlike sign-in, feedback disables before it hides. It sends 13, and the answer at tick 2
    // leaves two counted ticks.
    EXPECT_EQ(view.calls, (Strings{"disable", "hide", "show", "enable"}));
    EXPECT_EQ(host.requests(), (std::vector<int>{13}));

    host.events.clear();
    // Only the fake's counter is reset; the controller's count keeps its two ticks, so its first
    // tick here makes three and sends a 14.
    prompts.ticks = 0;
    prompts.beforeTick = [this](int ticks) {
        if (ticks == 1)
            hostCommand(5, 30);
    };
    controller.hostRequests().requestSignIn();
    EXPECT_EQ(host.requests(), (std::vector<int>{12, 14}));
}

TEST_F(HostProtocolTest, WithoutAHostTheWaitEndsAtTheFirstTickAndInsertsGoNowhere)
{
    state().hostWindow = 0;
    // With no host window the wait ends at its first tick with -2. Inserts and statistics then
    // post nothing.
    EXPECT_EQ(controller.hostRequests().requestSignIn(), -2);
    EXPECT_EQ(prompts.ticks, 1);
    controller.hostRequests().requestInsert(QStringLiteral("/x.dwg"));
    controller.handleCommand(kStatisticsButton);
    EXPECT_TRUE(host.events.empty());

    state().hostWindow = host.window;
    controller.handleCommand(kStatisticsButton);
    // Statistics sends 16 once a host window is set.
    EXPECT_EQ(host.requests(), (std::vector<int>{16}));
}

TEST_F(HostProtocolTest, CloseButtonHidesAndSavesOnlyWithAHostAndSystemCloseEndsTheRun)
{
    controller.handleCommand(kCloseButton);
    EXPECT_EQ(ads.saves, 1);
    state().hostWindow = 0;
    // Without a host window the close button still hides, but the ads are not saved again.
    controller.handleCommand(kCloseButton);
    EXPECT_EQ(ads.saves, 1);
    EXPECT_EQ(view.calls, (Strings{"hide", "hide"}));

    state().hostOperation = QStringLiteral("YL");
    // System close clears the operation word and ends the run with exit code 0.
    controller.handleSystemClose();
    EXPECT_EQ(state().hostOperation, QString());
    EXPECT_EQ(view.calls.back(), "quit 0");
}

} // namespace
} // namespace blockdock::test
