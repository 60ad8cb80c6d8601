// The panel's timers, commands, keys and mouse presses, and the download reports.

#include "PanelFixture.h"

#include "InfoFiles.h"
#include "LibraryCatalogue.h"
#include "PanelIds.h"

#include <algorithm>

namespace blockdock::test {
namespace {

// One hour in milliseconds, used as both the refresh timer's interval and the time advanced to
// make it fire once.
constexpr int kHourMs = 3'600'000;

// Adds a helper that writes the stored catalogue file the controller reads at start-up and on the
// parse timer.
class TimersCommandsTest : public PanelFixture {
protected:
    // Replaces NewAllGalleryType.xml under root() with the given item elements inside one "Rooms"
    // type; a failed open records a fatal failure and returns from this helper only.
    void writeCatalogue(const char* items)
    {
        QFile file(root() + QStringLiteral("/NewAllGalleryType.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<root><type id=\"Rooms\">") + items + "</type></root>");
    }
};

TEST_F(TimersCommandsTest, StartUpReadsTheStoredCatalogueAndRefreshesItUnlessTurnedOff)
{
    // Each case sets RequestNetwork, or leaves it unset when it is 99, and gives the refreshes
    // expected and the value stored afterwards: unset gives one refresh and stores 1, 5 refreshes
    // and stays 5, 0 gives none.
    const struct {
        const char* name;
        int requestNetwork;  // 99: absent
        int refreshes;
        int written;
    } cases[] = {{"first run", 99, 1, 1}, {"on", 5, 1, 5}, {"off", 0, 0, 0}};
    for (const auto& c : cases) {
        // Deleting the settings file lets the first-run case start with no stored RequestNetwork
        // at all.
        QFile::remove(AppSettings().path());
        if (c.requestNetwork != 99)
            AppSettings().setInteger(QStringLiteral("RequestNetwork"), c.requestNetwork);
        writeCatalogue("<item><name>Kitchen</name><url>u</url></item>");
        // Counters and the parsed catalogue are cleared each pass, so the Kitchen lookup proves
        // this initialise read the file.
        catalogue.refreshes = 0;
        state().catalogue.clear();
        controller.initialise();
        EXPECT_EQ(catalogue.refreshes, c.refreshes) << c.name;
        // A stored catalogue exists, so initialise must only refresh it, never fetch.
        EXPECT_EQ(catalogue.fetches, 0) << c.name;
        EXPECT_EQ(AppSettings().requestNetwork(), c.written) << c.name;
        EXPECT_EQ(FindLibraryRecord(state().catalogue, QStringLiteral("Kitchen")).url, QStringLiteral("u")) << c.name;
    }
}

// With no catalogue file, start fetches once instead of refreshing, parses the reply, opens the
// chooser, loads ads and arms the hourly refresh timer.
TEST_F(TimersCommandsTest, WithoutAStoredCatalogueItIsFetchedAndTheChooserOffered)
{
    catalogue.reply = QStringLiteral("<root><type id=\"Rooms\"><item><name>Bath</name><url>b</url></item></type></root>");
    start();
    EXPECT_EQ(catalogue.fetches, 1);
    EXPECT_EQ(catalogue.refreshes, 0);
    EXPECT_EQ(FindLibraryRecord(state().catalogue, QStringLiteral("Bath")).url, QStringLiteral("b"));
    EXPECT_EQ(chooser.opens, 1);
    EXPECT_EQ(ads.loads, 1);
    EXPECT_TRUE(timers.isActive(kTimerCatalogueRefresh));
}

TEST_F(TimersCommandsTest, HourlyRefreshIsThinnedAtNineTenFourteenAndFifteen)
{
    // At 14 only draw 9 refreshes, while 50 and 10 do not; 9 with draw 99 and 15 with draw 42 do
    // not; 10 with draw 0 does; 8, 11 and 16 refresh whatever the draw; RequestNetwork 0 stops
    // even 11.
    const struct {
        int hour;
        int draw;
        int requestNetwork;
        bool refreshed;
    } cases[] = {
        {14, 50, 1, false}, {14, 10, 1, false}, {14, 9, 1, true}, {9, 99, 1, false}, {10, 0, 1, true}, {15, 42, 1, false},
        {11, 99, 1, true},  {8, 50, 1, true},   {16, 50, 1, true}, {11, 99, 0, false},
    };
    for (const auto& c : cases) {
        AppSettings().setInteger(QStringLiteral("RequestNetwork"), c.requestNetwork);
        catalogue.refreshes = 0;
        clock.hour = c.hour;
        clock.draw = c.draw;
        // Each pass arms the timer afresh and advances exactly one interval, so exactly one tick
        // fires per case.
        timers.start(kTimerCatalogueRefresh, kHourMs);
        timers.advance(kHourMs);
        const std::string name = std::to_string(c.hour) + ":00 draw " + std::to_string(c.draw);
        EXPECT_EQ(catalogue.refreshes, c.refreshed ? 1 : 0) << name;
        // A chance let pass keeps the timer for the next hour; otherwise it is done for good.
        const bool waits = !c.refreshed && c.requestNetwork != 0;
        EXPECT_EQ(timers.isActive(kTimerCatalogueRefresh), waits) << name;
    }
}

// The parse timer fires once, stops itself and loads the file written after start, so Kitchen's
// ver becomes 4.
TEST_F(TimersCommandsTest, TimerOneThousandFourParsesTheStoredCatalogueAndRemarksTheTabs)
{
    start();
    writeCatalogue("<item><name>Kitchen</name><url>u</url><ver>4</ver></item>");
    timers.start(kTimerCatalogueParse, 100);
    timers.advance(100);
    EXPECT_FALSE(timers.isActive(kTimerCatalogueParse));
    EXPECT_EQ(FindLibraryRecord(state().catalogue, QStringLiteral("Kitchen")).ver, QStringLiteral("4"));
}

TEST_F(TimersCommandsTest, EnterTwiceWithin450MsStartsOneSearch)
{
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen")});
    start();
    controller.setMode(PanelMode::Search);
    view.setSearchText(QStringLiteral("chair"));
    // The first Enter starts "chair"; the second at 300 ms is still reported as handled but starts
    // nothing.
    EXPECT_TRUE(controller.handleKey(PanelKey::Enter, false));
    timers.advance(300);
    EXPECT_TRUE(controller.handleKey(PanelKey::Enter, false));
    EXPECT_EQ(search.started.size(), 1);
    EXPECT_EQ(state().searchState, 1);
    EXPECT_FALSE(state().searchIdle);

    view.setSearchText(QStringLiteral("table"));
    timers.advance(150);  // 450 ms after the first: still too soon
    controller.handleKey(PanelKey::Enter, false);
    timers.advance(1);
    // At 451 ms after "chair" the spacing has passed, so this Enter starts "table".
    controller.handleKey(PanelKey::Enter, false);
    EXPECT_EQ(search.started, (QStringList{QStringLiteral("chair"), QStringLiteral("table")}));

    // The search button resets the spacing.
    view.setSearchText(QStringLiteral("lamp"));
    // The button starts "lamp" at once, though the last Enter was at this same instant.
    controller.handleCommand(kSearchButton);
    EXPECT_EQ(search.started.size(), 3);

    // A running search of the same text is not started again; a finished one is (a retry after a
    // failure); Enter outside the box is swallowed.
    controller.handleCommand(kSearchButton);
    EXPECT_EQ(search.started.size(), 3);
    search.finished = true;
    controller.handleCommand(kSearchButton);
    EXPECT_EQ(search.started.size(), 4);
    // With focus on the grid and a full second gone, only the focus can keep "sofa" from starting.
    view.focus = kThumbnailGrid;
    timers.advance(1000);
    view.setSearchText(QStringLiteral("sofa"));
    EXPECT_TRUE(controller.handleKey(PanelKey::Enter, false));
    EXPECT_EQ(search.started.size(), 4);
}

TEST_F(TimersCommandsTest, KeysAndPresses)
{
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen"), QStringLiteral("Garden")});
    start();
    EXPECT_TRUE(controller.handleKey(PanelKey::Escape, false));
    // Plain Tab is not consumed; Tab with the flag set is consumed and hides the panel.
    EXPECT_FALSE(controller.handleKey(PanelKey::Tab, false));
    EXPECT_TRUE(controller.handleKey(PanelKey::Tab, true));
    EXPECT_FALSE(view.panelVisible);

    // The top 30 design units drag the window: 38.4 pixels at this scale.
    controller.handleLeftPress(200, 38);
    controller.handleLeftPress(200, 39);
    // 38 lies inside the 38.4-pixel band and starts a drag; 39 lies outside, so exactly one drag
    // is recorded.
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(), "drag"), 1);

    // Outside search mode, a press on the download picture downloads; on the search box it
    // enters search mode.
    openLibrary(QStringLiteral("Garden"));
    ASSERT_TRUE(view.isControlVisible(kDownloadLibraryButton));
    // Design point (340, 200), scaled, hits the download picture of Garden; the attempt ends in
    // the retry prompt.
    controller.handleLeftPress(static_cast<int>(340 * kTestScale), static_cast<int>(200 * kTestScale));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].line1, QStringLiteral("下载失败，请重试"));
    // Design point (20, 50), scaled, falls on the search box.
    controller.handleLeftPress(static_cast<int>(20 * kTestScale), static_cast<int>(50 * kTestScale));
    EXPECT_EQ(state().panelMode, PanelMode::Search);

    // Ctrl+F5 leaves search mode and reloads the tree.
    makeLibrary(QStringLiteral("Garden"), {{QStringLiteral("Beds"), {QStringLiteral("B")}}});
    EXPECT_TRUE(controller.handleKey(PanelKey::F5, true));
    EXPECT_EQ(state().panelMode, PanelMode::Browse);
    settle();
    // folders[1] is Garden, the second library shown, now holding that one class.
    EXPECT_EQ(state().root->folders[1]->folders.size(), 1u);

    view.focus = 0;
    view.visible[kThumbnailGrid] = true;
    // Moving over a visible control gives it the focus.
    controller.handleMouseMove(kThumbnailGrid);
    EXPECT_EQ(view.focus, kThumbnailGrid);
}

TEST_F(TimersCommandsTest, DownloadAndUpdateStartTheInstallOnlyWhenThereIsSomethingToGet)
{
    // Kitchen has an address, version 3 and size 1000; Bath has a version but no url.
    writeCatalogue("<item><name>Kitchen</name><url>http://x/k.zip</url><ver>3</ver><size>1000</size></item>"
                   "<item><name>Bath</name><ver>3</ver></item>");
    // RequestNetwork 0 keeps start from refreshing and replacing this catalogue.
    AppSettings().setInteger(QStringLiteral("RequestNetwork"), 0);
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A")}}});
    showLibraries({QStringLiteral("Kitchen"), QStringLiteral("Bath")});
    // The installed version 3 equals the catalogue's 3, so an update has nothing to get.
    ASSERT_TRUE(SetInstalledLibraryVersion(QStringLiteral("Kitchen"), QStringLiteral("3")));
    start();
    openLibrary(QStringLiteral("Kitchen"));

    // Installed and current: the update does not start.
    controller.handleCommand(kUpdateNowButton);
    EXPECT_EQ(packages.installs, 0);
    EXPECT_TRUE(state().pendingLibraries.isEmpty());

    // Download installs Kitchen even though it is current, queuing it and setting both flags.
    controller.handleCommand(kDownloadLibraryButton);
    EXPECT_EQ(packages.installs, 1);
    EXPECT_EQ(state().pendingLibraries, QStringList{QStringLiteral("Kitchen")});
    EXPECT_TRUE(state().downloadRequested && state().downloadShown);

    // A second request while one runs gets the busy prompt and leaves it alone.
    packages.running = true;
    controller.handleCommand(kDownloadLibraryButton);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].line1, QStringLiteral("正在下载或更新，请稍候重试"));
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Plinthos"));
    EXPECT_EQ(state().pendingLibraries.size(), 1);

    // Progress, then success: the library is rescanned and the status clears 3 s later.
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 4, 0});
    EXPECT_EQ(view.progress, 8);
    EXPECT_EQ(state().downloadState, 1);
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 0, 500});
    EXPECT_EQ(view.progress, 30);
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 0, 10});
    EXPECT_EQ(view.progress, 8);
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 100, 50});
    EXPECT_EQ(view.progress, 80);
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 100, 100});
    EXPECT_EQ(view.progress, 80);  // within 400 ms of the last
    // Kitchen gains a second class on disk before success, so the rescan shows two.
    makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Tables"), {QStringLiteral("T")}}});
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 1, 7});  // neither success nor failure
    EXPECT_EQ(state().downloadState, 1);
    // (1,1) is the success report: state 2, queue emptied, progress bar hidden and the tree
    // rescanned.
    controller.handleMessage({UM_DOWNLOAD_PROGRESS, 1, 1});
    EXPECT_EQ(state().downloadState, 2);
    EXPECT_TRUE(state().pendingLibraries.isEmpty());
    EXPECT_FALSE(view.isControlVisible(kPackageProgressBar));
    EXPECT_EQ(state().root->folders[0]->folders.size(), 2u);
    // Three seconds after success the status timer resets downloadState to 0 and hides the
    // download display.
    timers.advance(3000);
    EXPECT_EQ(state().downloadState, 0);
    EXPECT_FALSE(state().downloadShown);

    // A library the catalogue has no address for fails at once.
    packages.running = false;
    openLibrary(QStringLiteral("Bath"));
    controller.handleCommand(kDownloadLibraryButton);
    EXPECT_EQ(prompts.asked.back().line1, QStringLiteral("下载失败，请重试"));
    EXPECT_TRUE(state().pendingLibraries.isEmpty());
    // The install count stays at 1: nothing was started for Bath.
    EXPECT_EQ(packages.installs, 1);
}

TEST_F(TimersCommandsTest, StartSearchRunsOnceTheLibrariesAreLoaded)
{
    // Queued before start, the search runs only after loading finishes, and both start timers end.
    state().startSearch = QStringLiteral("门");
    start();
    EXPECT_EQ(state().panelMode, PanelMode::Search);
    EXPECT_EQ(view.search, QStringLiteral("门"));
    EXPECT_EQ(search.started, QStringList{QStringLiteral("门")});
    EXPECT_FALSE(timers.isActive(kTimerStartSearch));
    EXPECT_FALSE(timers.isActive(kTimerStartClass));
}

TEST_F(TimersCommandsTest, FavouritesCommandsGoToTheFavouritesAndKeepDeclinesTheOldOnes)
{
    start();
    // Each button forwards a command number; the empty-state add button sends the same 2100 as the
    // add button.
    for (const int id : {kAddBlockButton, kNewFolderButton, kDeleteBlockButton, kShareFavouritesButton, kEmptyAddBlockButton})
        controller.handleCommand(id);
    EXPECT_EQ(favourites.commands, (std::vector<int>{2100, 2101, 2102, 2103, 2100}));
    controller.handleCommand(kRetryButton);
    EXPECT_EQ(favourites.loads, 1);

    EXPECT_FALSE(OldFavouritesHandled());
    favourites.loadResult = 2;
    // Keep marks the old favourites handled and, once settled, switches to the Favourites tab.
    controller.handleCommand(kKeepButton);
    EXPECT_TRUE(OldFavouritesHandled());
    settle();
    EXPECT_EQ(state().currentTab, kFavouritesTab);
}

TEST_F(TimersCommandsTest, FavouritesStateDrivesTheEmptyStateButtons)
{
    start();
    favourites.loadResult = 2;
    controller.selectTab(kFavouritesTab, true);
    settle();
    const struct {
        int state;
        bool replace;
        bool retry;
        bool add;
    } cases[] = {{0, true, false, false}, {3, false, true, false}, {4, false, true, false}, {-1, false, false, true}, {7, false, false, false}};
    for (const auto& c : cases) {
        controller.handleMessage({UM_FAVOURITES_EVENT, 5, c.state});
        // Draining runs anything posted while handling the event before the checks.
        pump.drain();
        EXPECT_EQ(state().favouritesSyncState, c.state);
        EXPECT_EQ(view.isControlVisible(kReplaceButton), c.replace) << c.state;
        EXPECT_EQ(view.isControlVisible(kKeepButton), c.replace) << c.state;
        EXPECT_EQ(view.isControlVisible(kRetryButton), c.retry) << c.state;
        EXPECT_EQ(view.isControlVisible(kEmptyAddBlockButton), c.add) << c.state;
    }
}

TEST_F(TimersCommandsTest, SyncStatusPollingEndsOnDoneOrFailure)
{
    start();
    favourites.syncStatus = 1;
    timers.start(kTimerSyncStatus, 5000);
    // Status 1 keeps the poll going across two ticks; status 2 ends it and sets the sync state to
    // 4.
    timers.advance(10000);
    EXPECT_TRUE(timers.isActive(kTimerSyncStatus));
    favourites.syncStatus = 2;
    timers.advance(5000);
    EXPECT_FALSE(timers.isActive(kTimerSyncStatus));
    EXPECT_EQ(state().favouritesSyncState, 4);
}

} // namespace
} // namespace blockdock::test
