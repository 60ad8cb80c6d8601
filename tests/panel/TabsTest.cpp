// The tab list, category buttons, modes and start-up of the panel.

#include "PanelFixture.h"

#include "InfoFiles.h"
#include "LibraryCatalogue.h"
#include "PanelIds.h"
#include "TabModel.h"

#include <QFileInfo>

namespace blockdock::test {
namespace {

// Builds on-disk libraries shared by the tab tests; each test calls makeLibraries before start so
// the show list and folders exist when the tabs are built.
class TabsTest : public PanelFixture {
protected:
    // Kitchen: two categories; Bath: twelve; Garden: listed but empty.
    void makeLibraries()
    {
        makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("01..Sofas"), {QStringLiteral("S1"), QStringLiteral("S2")}},
                                                {QStringLiteral("Chairs"), {QStringLiteral("C1")}}});
        // Category names are padded to two digits, so i = 1 gives "B01" and i = 12 gives "B12",
        // which also keeps them in order when sorted as text.
        Categories twelve;
        for (int i = 1; i <= 12; ++i)
            twelve.push_back({QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), {QStringLiteral("x")}});
        makeLibrary(QStringLiteral("Bath"), twelve);
        showLibraries({QStringLiteral("Kitchen"), QStringLiteral("Bath"), QStringLiteral("Garden")});
    }

};

// The tab list is the two fixed tabs followed by the show list in its written order, including
// Garden, whose folder does not exist.
TEST_F(TabsTest, StartUpBuildsTheTabsAndShowsTheRecentlyUsedTab)
{
    makeLibraries();
    start();
    EXPECT_EQ(view.tabs, (QStringList{QStringLiteral("最近使用"), QStringLiteral("我的收藏"), QStringLiteral("Kitchen"), QStringLiteral("Bath"),
                                      QStringLiteral("Garden")}));
    EXPECT_TRUE(state().librariesLoaded);
    EXPECT_EQ(state().currentTab, kRecentlyUsedTab);
    EXPECT_EQ(view.tabSelection, kRecentlyUsedTab);
    EXPECT_EQ(state().selectedPath, root());
    EXPECT_EQ(state().categoryCount, 0);
    EXPECT_FALSE(view.isControlVisible(kThumbnailGrid));
    EXPECT_TRUE(view.isControlVisible(kManageLibrariesButton));
    // No catalogue: every library tab is marked by whether it holds categories only.
    EXPECT_EQ(view.markers, (std::vector<int>{2, 2, 0, 0, 2}));
}

// Selections 30 ms apart keep postponing the switch: 349 ms after the third one the recently-used
// tab is still current and no grid has been filled, whereas a lone selection below shows after 100
// ms.
TEST_F(TabsTest, ThreeQuickSelectionsShowOnlyTheLastTabOnce)
{
    makeLibraries();
    start();
    const int fillsBefore = view.gridFills;
    controller.selectTab(2, true);
    timers.advance(30);
    controller.selectTab(3, true);
    timers.advance(30);
    controller.selectTab(4, true);
    timers.advance(349);
    EXPECT_EQ(state().currentTab, kRecentlyUsedTab);
    EXPECT_EQ(view.gridFills, fillsBefore);
    settle();
    EXPECT_EQ(state().currentTab, 4);
    EXPECT_EQ(view.gridFills, fillsBefore);  // Garden has no blocks: nothing was ever filled
    // Garden has no folder on disk, so its tab offers the download button instead of blocks.
    EXPECT_TRUE(view.isControlVisible(kDownloadLibraryButton));
    EXPECT_EQ(state().selectedPath, root() + QStringLiteral("/Garden"));

    // A lone selection shows after 100 ms.
    controller.selectTab(2, true);
    timers.advance(100);
    EXPECT_EQ(state().currentTab, 2);
    EXPECT_EQ(view.gridFills, fillsBefore + 1);
}

TEST_F(TabsTest, ALibraryTabFillsItsButtonsAndGridBelowOneOrTwoRows)
{
    makeLibraries();
    start();
    openLibrary(QStringLiteral("Kitchen"));
    EXPECT_EQ(state().categoryCount, 2);  // the first category's blocks
    ASSERT_EQ(view.categories.size(), 2u);
    // Digits sort before letters.
    const FakeView::Category& sofas = view.categories[0];
    EXPECT_EQ(sofas.title, QStringLiteral("01..Sofas"));
    // The tooltip drops the text up to and including the first "..", so "01..Sofas" shows as
    // "Sofas".
    EXPECT_EQ(sofas.tooltip, QStringLiteral("Sofas"));
    EXPECT_TRUE(view.isControlVisible(kFirstCategoryButton) && view.isControlVisible(kFirstCategoryButton + 1));
    EXPECT_FALSE(view.isControlVisible(kFirstCategoryButton + 2));
    EXPECT_EQ(view.selectedCategory, 0);
    EXPECT_EQ(view.grid, (QStringList{blockPath(QStringLiteral("Kitchen"), QStringLiteral("01..Sofas"), QStringLiteral("S1")),
                                      blockPath(QStringLiteral("Kitchen"), QStringLiteral("01..Sofas"), QStringLiteral("S2"))}));
    EXPECT_EQ(view.gridSelection, 0);
    // Two categories fit one row of buttons: the grid starts at 72 design units, int(72 × 1.28) =
    // 92 pixels.
    EXPECT_EQ(view.places[kThumbnailGrid].y, static_cast<int>(72 * kTestScale));

    openLibrary(QStringLiteral("Bath"));
    // Twelve categories need a second row: the grid moves down to int(106 × 1.28) = 135 and
    // shrinks to int(309 × 1.28) = 395, and the tenth button (index 9) sits at int(75 × 1.28) =
    // 96.
    EXPECT_EQ(view.places[kThumbnailGrid].y, static_cast<int>(106 * kTestScale));
    EXPECT_EQ(view.places[kThumbnailGrid].height, static_cast<int>(309 * kTestScale));
    EXPECT_TRUE(view.isControlVisible(kFirstCategoryButton + 11));
    EXPECT_EQ(view.places[kFirstCategoryButton + 9].y, static_cast<int>(75 * kTestScale));
}

TEST_F(TabsTest, CategoryTooltips)
{
    const struct {
        const char* title;
        const char* tooltip;
    } cases[] = {
        {"01..Sofas", "Sofas"}, {"Sofas", "Sofas"}, {"..Sofas", "..Sofas"}, {"a..b..c", "b..c"}, {"release 1.2", "release 1.2"},
    };
    // Only a non-empty prefix before the first ".." is dropped: "..Sofas" stays whole, "a..b..c"
    // keeps "b..c", and a single dot as in "release 1.2" changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(CategoryTooltip(QString::fromUtf8(c.title)), QString::fromUtf8(c.tooltip)) << c.title;
}

TEST_F(TabsTest, FavouritesGridShiftsBelowTheToolbar)
{
    // Nine categories are still one row. With the favourites toolbar, d = int(38 × 1.28) = 48, so
    // y = int(92.16 + 48) = 140 and height = int(439.04 − 48) = 391. Ten categories without the
    // toolbar start at int(106 × 1.28) = 135.
    const PixelRect one = CategoryGridPlace(9, true);
    const int d = static_cast<int>(38 * kTestScale);
    EXPECT_EQ(one.y, static_cast<int>(72 * kTestScale + static_cast<float>(d)));
    EXPECT_EQ(one.height, static_cast<int>(343 * kTestScale - static_cast<float>(d)));
    EXPECT_EQ(CategoryGridPlace(10, false).y, static_cast<int>(106 * kTestScale));
}

TEST_F(TabsTest, ChoosingACategoryAgainDoesNothingUnlessForced)
{
    makeLibraries();
    start();
    openLibrary(QStringLiteral("Kitchen"));
    const int fills = view.gridFills;
    // Button 0 holds the category already shown, so choosing it again must not refill the grid.
    controller.handleCommand(kFirstCategoryButton);
    EXPECT_EQ(view.gridFills, fills);
    controller.handleCommand(kFirstCategoryButton + 1);
    EXPECT_EQ(view.gridFills, fills + 1);
    EXPECT_EQ(state().selectedPath, root() + QStringLiteral("/Kitchen/Chairs"));
    state().forceCategoryReload = true;
    controller.handleCommand(kFirstCategoryButton + 1);
    EXPECT_EQ(view.gridFills, fills + 2);
    // A hidden button and the commands past the eighteen buttons do nothing.
    controller.handleCommand(kFirstCategoryButton + 5);
    controller.handleCommand(kLastCategoryCommand);
    EXPECT_EQ(view.gridFills, fills + 2);
}

TEST_F(TabsTest, TheAdTileComesFirstAndTheFirstBlockIsSelected)
{
    makeLibraries();
    ads.withAd << QStringLiteral("Kitchen");
    start();
    openLibrary(QStringLiteral("Kitchen"));
    // The ad tile takes the first grid slot as an empty path, the selection skips to the first
    // real block, and categoryCount still counts only the two blocks.
    ASSERT_EQ(view.grid.size(), 3);
    EXPECT_EQ(view.grid[0], QString());
    EXPECT_EQ(view.gridSelection, 1);
    EXPECT_EQ(state().categoryCount, 2);
}

// The ad refresh ends after the library has opened: the open category follows the ads.
TEST_F(TabsTest, AnAdThatComesOrGoesWhileItsLibraryIsOpenRefillsTheGrid)
{
    makeLibraries();
    start();
    const auto refreshed = [this] {
        controller.handleMessage({UM_ADS_REFRESHED, 0, 0});
        settle();
    };
    openLibrary(QStringLiteral("Kitchen"));
    ASSERT_EQ(view.grid.size(), 2);
    const int fills = view.gridFills;
    // A refresh that leaves the ads unchanged must not refill the open category.
    refreshed();
    EXPECT_EQ(view.gridFills, fills) << "nothing changed";

    ads.withAd << QStringLiteral("Kitchen");
    refreshed();
    ASSERT_EQ(view.grid.size(), 3);
    EXPECT_EQ(view.grid[0], QString());
    EXPECT_EQ(view.gridSelection, 1);
    // A second refresh with the ad still present adds no fill beyond the one that brought the tile
    // in.
    refreshed();
    EXPECT_EQ(view.gridFills, fills + 1);

    ads.withAd.clear();
    // Removing the ad drops the tile and moves the selection back to the first block.
    refreshed();
    EXPECT_EQ(view.grid.size(), 2);
    EXPECT_EQ(view.gridSelection, 0);

    // The recently-used tab has no ad tile.
    ads.withAd << QStringLiteral("Kitchen");
    controller.selectTab(kRecentlyUsedTab, true);
    settle();
    const int recentFills = view.gridFills;
    refreshed();
    EXPECT_EQ(view.gridFills, recentFills);
}

TEST_F(TabsTest, PendingPathSelectsItsCategoryAndUnknownPathsSelectNothing)
{
    makeLibraries();
    start();
    // Backslash separators are accepted as well as slashes, and the path is consumed once it has
    // been opened.
    state().pendingOpenPath = QStringLiteral("\\Kitchen\\Chairs");
    controller.openPendingPath();
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
    EXPECT_EQ(state().selectedPath, root() + QStringLiteral("/Kitchen/Chairs"));
    EXPECT_EQ(state().pendingOpenPath, QString());

    // An unknown library, a block file rather than a category, and an empty path each leave the
    // Kitchen tab as it was.
    for (const char* path : {"/Nowhere", "/Kitchen/Chairs/C1.dwg", ""}) {
        state().pendingOpenPath = QString::fromUtf8(path);
        controller.openPendingPath();
        settle();
        EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen")) << path;
    }
}

TEST_F(TabsTest, SearchModeSwapsTheControlsAndLeavingItReselects)
{
    makeLibraries();
    start();
    openLibrary(QStringLiteral("Kitchen"));
    controller.setMode(PanelMode::Search);
    EXPECT_EQ(state().panelMode, PanelMode::Search);
    EXPECT_TRUE(state().searchIdle);
    for (const int id : {kThumbnailGrid, kTabList, kManageLibrariesButton, kFirstCategoryButton, kClearSearchButton})
        EXPECT_FALSE(view.isControlVisible(id)) << id;
    for (const int id : {kSearchEdit, kSearchButton, kBackButton})
        EXPECT_TRUE(view.isControlVisible(id)) << id;
    EXPECT_EQ(view.focus, kSearchEdit);

    // Leaving search mode also clears the search text and re-arms the tab rebuild, after which the
    // previously open library and its category buttons come back.
    view.setSearchText(QStringLiteral("x"));
    controller.handleCommand(kBackButton);
    EXPECT_EQ(state().panelMode, PanelMode::Browse);
    EXPECT_EQ(view.search, QString());
    EXPECT_TRUE(view.isControlVisible(kTabList));
    EXPECT_TRUE(timers.isActive(kTimerRebuildTabs));
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
    EXPECT_TRUE(view.isControlVisible(kFirstCategoryButton));
}

TEST_F(TabsTest, ActionZeroWithNothingSelectedShowsTheRecentlyUsedTab)
{
    makeLibraries();
    start();
    openLibrary(QStringLiteral("Bath"));
    // With no selected path, action 0 has nothing to reopen and falls back to the recently-used
    // tab.
    state().selectedPath.clear();
    action(0);
    settle();
    EXPECT_EQ(state().currentTab, kRecentlyUsedTab);
}

TEST_F(TabsTest, RecentlyUsedTabShowsTheRootsFilesInOrder)
{
    makeLibraries();
    const QString a = blockPath(QStringLiteral("Kitchen"), QStringLiteral("Chairs"), QStringLiteral("C1"));
    const QString b = blockPath(QStringLiteral("Bath"), QStringLiteral("B01"), QStringLiteral("x"));
    QFile recent(root() + QStringLiteral("/RecentlyUse.xml"));
    ASSERT_TRUE(recent.open(QIODevice::WriteOnly));
    // The items are written as b then a, so the grid must follow the file's order rather than
    // sorting the paths; the two items give categoryCount 2 and the one-row grid place.
    recent.write((QStringLiteral("<root><Item path=\"%1\" des=\"\"/><Item path=\"%2\" des=\"\"/></root>").arg(b, a)).toUtf8());
    recent.close();
    start();
    EXPECT_EQ(view.grid, (QStringList{b, a}));
    EXPECT_EQ(state().categoryCount, 2);
    EXPECT_TRUE(view.isControlVisible(kThumbnailGrid));
    EXPECT_EQ(view.places[kThumbnailGrid].y, static_cast<int>(72 * kTestScale));
}

TEST_F(TabsTest, StartClassOpensALibraryAddingItToShowXml)
{
    makeLibraries();
    makeLibrary(QStringLiteral("Study"), {{QStringLiteral("Desks"), {QStringLiteral("D")}}});
    // Study exists on disk but is not in the show list; starting with it appends it to the end of
    // the list and opens its first category without opening the library chooser.
    state().startClass = QStringLiteral("Study");
    start();
    EXPECT_EQ(ReadShowList(root()).back().name, QStringLiteral("Study"));
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Study"));
    EXPECT_EQ(state().selectedPath, root() + QStringLiteral("/Study/Desks"));
    EXPECT_EQ(chooser.opens, 0);
}

// A busy machine can deliver the start library's timer before the switch to the first tab that
// the first tab rebuild asked for: the start library still wins.
TEST_F(TabsTest, StartClassWinsOverATabSwitchStillPending)
{
    makeLibraries();
    makeLibrary(QStringLiteral("Study"), {{QStringLiteral("Desks"), {QStringLiteral("D")}}});
    state().startClass = QStringLiteral("Study");
    controller.initialise();
    // Advancing exactly the rebuild delay leaves the switch to the first tab pending, and the
    // start library's timer is then fired by hand ahead of it.
    timers.advance(kTabsRebuildDelayMs);
    ASSERT_TRUE(timers.isActive(kTimerShowTab));
    controller.handleTimer(kTimerShowStartLibrary);
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Study"));
    EXPECT_EQ(state().selectedPath, root() + QStringLiteral("/Study/Desks"));
}

TEST_F(TabsTest, StartClassInTheFavouritesOpensOnceTheUserIsSignedIn)
{
    makeLibraries();
    state().startClass = QStringLiteral("\\我的收藏\\厨房");
    const QString folder = hangFavourites(QStringLiteral("厨房"), {});
    // Once the favourites load hangs the user's folder, the start path opens that folder through
    // the favourites service, shows the add-block button, places the first category button at
    // int(79 × 1.28) = 101, and clears startClass so it opens only once.
    start();
    EXPECT_FALSE(timers.isActive(kTimerShowStartLibrary));
    EXPECT_EQ(state().currentTab, kFavouritesTab);
    EXPECT_EQ(state().selectedPath, folder);
    EXPECT_EQ(favourites.opened, QStringList{folder});
    EXPECT_TRUE(view.isControlVisible(kAddBlockButton));
    EXPECT_EQ(view.places[kFirstCategoryButton].y, static_cast<int>(79 * kTestScale));
    EXPECT_EQ(state().startClass, QString());
}

TEST_F(TabsTest, FavouritesThatDoNotLoadGoBackToThePreviousTab)
{
    makeLibraries();
    start();
    openLibrary(QStringLiteral("Kitchen"));
    // A favourites load that returns 0 sends the panel back to the tab that was open, here Kitchen
    // at row 2.
    favourites.loadResult = 0;
    controller.selectTab(kFavouritesTab, true);
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
    EXPECT_EQ(view.tabSelection, 2);

    // From the favourites tab itself it falls back to the recently-used tab instead of looping.
    const int loads = favourites.loads;
    state().currentTab = kFavouritesTab;
    controller.selectTab(kFavouritesTab, true);
    settle();
    EXPECT_EQ(state().currentTab, kRecentlyUsedTab);
    // Exactly one more load: the fallback does not try the favourites again.
    EXPECT_EQ(favourites.loads, loads + 1);
}

TEST_F(TabsTest, ShowXmlResyncKeepsFavouritesAndLoadedLibrariesAndScansNewOnes)
{
    makeLibraries();
    start();
    LibraryNode& r = *state().root;
    // A favourites node is appended after Kitchen, Bath and Garden, and Bath's node is held by
    // address to check that the resync keeps that same object.
    AddChildNode(r, MakeNode(QStringLiteral("Tessellary"), QStringLiteral("我的收藏"), root() + QStringLiteral("/25_收藏"), QStringLiteral("dir")), false);
    const LibraryNode* bath = r.folders[1].get();
    makeLibrary(QStringLiteral("Study"), {{QStringLiteral("Desks"), {QStringLiteral("D")}}});
    // The new list reorders Bath, repeats it, includes an empty name and adds Study on disk and
    // Hall, which has no folder.
    showLibraries({QStringLiteral("Study"), QStringLiteral("Bath"), QStringLiteral(""), QStringLiteral("Bath"), QStringLiteral("Hall")});

    action(6);
    // Four folders remain: favourites first, then the list in order with the empty name and the
    // duplicate Bath dropped, and Kitchen and Garden gone; Study is scanned (one category), Bath
    // is the same node, and Hall gets a folder created on disk.
    ASSERT_EQ(r.folders.size(), 4u);
    EXPECT_EQ(r.folders[0]->title, QStringLiteral("我的收藏"));
    EXPECT_EQ(r.folders[1]->title, QStringLiteral("Study"));
    EXPECT_EQ(r.folders[1]->folders.size(), 1u);
    EXPECT_EQ(r.folders[2].get(), bath);
    EXPECT_EQ(r.folders[3]->title, QStringLiteral("Hall"));
    EXPECT_TRUE(QFileInfo(root() + QStringLiteral("/Hall")).isDir());
    settle();
    EXPECT_EQ(view.tabs, (QStringList{QStringLiteral("最近使用"), QStringLiteral("我的收藏"), QStringLiteral("Study"), QStringLiteral("Bath"),
                                      QStringLiteral("Hall")}));

    // Hidden, the panel leaves the tree alone.
    view.panelVisible = false;
    showLibraries({QStringLiteral("Bath")});
    action(6);
    EXPECT_EQ(r.folders.size(), 4u);
}

TEST_F(TabsTest, TabMarkersFollowTheCatalogueAndTheInstalledVersion)
{
    makeLibraries();
    QFile file(root() + QStringLiteral("/NewAllGalleryType.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<root><type id=\"Rooms\">"
               "<item><name>Kitchen</name><url>http://x/k.zip</url><ver>3</ver></item>"
               "<item><name>Bath</name><url>http://x/b.zip</url><ver>2</ver></item>"
               "<item><name>Garden</name><url>http://x/g.zip</url><ver>1</ver></item>"
               "</type></root>");
    file.close();
    ASSERT_TRUE(SetInstalledLibraryVersion(QStringLiteral("Kitchen"), QStringLiteral("2")));
    ASSERT_TRUE(SetInstalledLibraryVersion(QStringLiteral("Bath"), QStringLiteral("2")));
    AppSettings().setInteger(QStringLiteral("RequestNetwork"), 0);
    start();
    // With Kitchen installed at version 2 and listed at 3, its marker becomes 1; Bath, installed
    // at the listed version 2, gets 0; Garden, with no folder, keeps 2 like the fixed tabs.
    EXPECT_EQ(view.markers, (std::vector<int>{2, 2, 1, 0, 2}));

    // Only changed markers are drawn again.
    const int draws = view.markerDraws;
    // Action 19 re-evaluates the markers: with no version change nothing is drawn, and raising
    // Kitchen to the listed version redraws only its marker, as 0.
    action(19);
    EXPECT_EQ(view.markerDraws, draws);
    ASSERT_TRUE(SetInstalledLibraryVersion(QStringLiteral("Kitchen"), QStringLiteral("3")));
    action(19);
    EXPECT_EQ(view.markerDraws, draws + 1);
    EXPECT_EQ(view.markers[2], 0);
}

} // namespace
} // namespace blockdock::test
