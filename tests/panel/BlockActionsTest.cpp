// UM_PANEL_ACTION: inserts, the recently-used list, ads, search rows and the update notice.

#include "PanelFixture.h"

#include "InfoFiles.h"
#include "LibraryTree.h"
#include "PanelIds.h"

#include <QFile>
#include <QFileInfo>


namespace blockdock::test {
namespace {

using Strings = std::vector<std::string>;

class BlockActionsTest : public PanelFixture {
protected:
    void SetUp() override
    {
        makeLibrary(QStringLiteral("Kitchen"), {{QStringLiteral("Chairs"), {QStringLiteral("A"), QStringLiteral("B")}}});
        showLibraries({QStringLiteral("Kitchen")});
        writeFile(root() + QStringLiteral("/RecentlyUse.xml"), 0);
    }

    QString chair(const char* name) const { return blockPath(QStringLiteral("Kitchen"), QStringLiteral("Chairs"), QString::fromUtf8(name)); }

    QStringList recent() const
    {
        QStringList paths;
        for (const auto& file : controller.state().root->files)
            paths << file->path;
        return paths;
    }

    void enterSearchWith(std::vector<SearchRow> rows)
    {
        controller.setMode(PanelMode::Search);
        search.rows = std::move(rows);
        view.visible[kSearchResultList] = true;
        pump.drain();
    }
};

TEST_F(BlockActionsTest, InsertingTheSameBlockTwiceAddsItOnceAtTheFront)
{
    start();
    openLibrary(QStringLiteral("Kitchen"));
    state().hostOperation = QStringLiteral("YL");
    action(3, 0);
    action(3, 1);
    action(3, 0);
    EXPECT_EQ(host.events, (Strings{"text " + chair("A").toStdString(), "request 10", "text " + chair("B").toStdString(), "request 10",
                                    "text " + chair("A").toStdString(), "request 10"}));
    EXPECT_EQ(recent(), (QStringList{chair("B"), chair("A")}));
    EXPECT_EQ(state().root->files[0]->ownerTitle, QStringLiteral("Tessellary"));
}

TEST_F(BlockActionsTest, InsertingFromTheRecentlyUsedTabNeverReordersIt)
{
    start();
    openLibrary(QStringLiteral("Kitchen"));
    action(3, 0);
    action(3, 1);
    controller.selectTab(kRecentlyUsedTab, true);
    settle();
    ASSERT_EQ(view.grid, (QStringList{chair("B"), chair("A")}));
    action(3, 1);
    action(3, 0);
    EXPECT_EQ(host.requests(), (std::vector<int>{9, 9, 9, 9}));
    EXPECT_EQ(recent(), (QStringList{chair("B"), chair("A")}));
}

// A fresh install has no "RecentlyUse.xml": an insert survives a full reload (Ctrl+F5), the close
// writes the file, and the next start lists the block again.
TEST_F(BlockActionsTest, InsertsSurviveAReloadAndARestartWithoutAFileBeforehand)
{
    QFile::remove(root() + QStringLiteral("/RecentlyUse.xml"));
    start();
    openLibrary(QStringLiteral("Kitchen"));
    action(3, 1);
    EXPECT_TRUE(controller.handleKey(PanelKey::F5, true));
    settle();
    EXPECT_EQ(recent(), QStringList{chair("B")});

    controller.handleSystemClose();
    std::unique_ptr<LibraryNode> restarted;
    LoadLibraries(restarted, root(), timers);

    ASSERT_EQ(restarted->files.size(), 1u);
    EXPECT_EQ(restarted->files[0]->path, chair("B"));
}

TEST_F(BlockActionsTest, TheAdTileOpensTheAdAndSendsNothingToTheHost)
{
    ads.withAd << QStringLiteral("Kitchen");
    start();
    openLibrary(QStringLiteral("Kitchen"));
    // A double-click is a press (1, 22) and then 3: the ad opens once.
    action(1, 0);
    action(22, 0);
    action(3, 0);
    EXPECT_EQ(ads.opened, QStringList{QStringLiteral("Kitchen")});
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(recent().isEmpty());
    // A single click on a block does nothing; a double click inserts it.
    action(22, 1);
    EXPECT_EQ(ads.opened.size(), 1);
    action(3, 1);
    EXPECT_EQ(host.requests(), (std::vector<int>{9}));
}

TEST_F(BlockActionsTest, NoHostOrNoItemNoInsert)
{
    start();
    openLibrary(QStringLiteral("Kitchen"));
    for (const std::int64_t index : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{0x80000000}, std::int64_t{0x7FFFFFFF}})
        action(3, index);
    host.alive = false;
    action(3, 0);
    EXPECT_TRUE(host.events.empty());
    EXPECT_TRUE(recent().isEmpty());
    // Only the low 32 bits count.
    host.alive = true;
    action(3, 0x100000001);
    EXPECT_EQ(host.events, (Strings{"text " + chair("B").toStdString(), "request 9"}));
}

TEST_F(BlockActionsTest, AFavouritesBlockNotDownloadedYetIsNotInserted)
{
    start();
    const QString folder = hangFavourites(QStringLiteral("收藏夹1"), {QStringLiteral("missing"), QStringLiteral("here")});
    writeFile(folder + QStringLiteral("/here.dwg"), 2000);
    controller.selectTab(kFavouritesTab, true);
    settle();
    ASSERT_EQ(view.grid.size(), 2);
    EXPECT_EQ(clock.pauses, (std::vector<int>{300}));

    action(3, 0);
    EXPECT_TRUE(host.events.empty());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("插入图块"));
    EXPECT_EQ(prompts.asked[0].line1, QStringLiteral("文件未下载，请稍后"));
    EXPECT_TRUE(prompts.asked[0].twoButtons);
    pump.drain();
    EXPECT_EQ(favourites.missing, (std::vector<int>{0}));
    EXPECT_TRUE(timers.isActive(kTimerMissingFavourites));

    // With a download queued already no other is asked for.
    favourites.downloadQueued = true;
    action(3, 0);
    pump.drain();
    EXPECT_EQ(favourites.missing.size(), 1u);

    // The operation words insert without the check, and a present file goes in as usual.
    state().hostOperation = QStringLiteral("PMMC");
    action(3, 0);
    state().hostOperation.clear();
    action(3, 1);
    EXPECT_EQ(host.requests(), (std::vector<int>{17, 9}));
}

TEST_F(BlockActionsTest, SearchResultsUnder1024BytesAreBrokenDownloads)
{
    start();
    const QString cache = root() + QStringLiteral("/search/Kitchen/Chairs");
    QDir().mkpath(cache);
    writeFile(cache + QStringLiteral("/small.dwg"), 1023);
    writeFile(cache + QStringLiteral("/exact.dwg"), 1024);
    writeFile(chair("C"), 4000);
    enterSearchWith({{QStringLiteral("small"), {}, {}, cache + QStringLiteral("/small.dwg"), 4, false, {}, 0, 0},
                     {QStringLiteral("exact"), {}, {}, cache + QStringLiteral("/exact.dwg"), 4, false, {}, 0, 0},
                     {QStringLiteral("C"), {}, {}, chair("C"), 0, false, {}, 0, 0}});
    action(11, 0);
    EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/small.dwg")));
    EXPECT_EQ(search.rows[0].state, 5);
    EXPECT_TRUE(host.events.empty());

    state().hostOperation = QStringLiteral("YL");
    action(11, 1);
    EXPECT_EQ(host.events, (Strings{"text " + (cache + QStringLiteral("/exact.dwg")).toStdString(), "request 10"}));
    // The search cache is not in the tree, so it is not remembered as recently used.
    EXPECT_TRUE(recent().isEmpty());

    // A block of an installed library is, once it is a node of the tree, unless the
    // recently-used tab is the current one.
    const std::vector<SearchRow> rows = search.rows;
    controller.handleKey(PanelKey::F5, true);
    settle();
    enterSearchWith(rows);
    action(11, 2);
    EXPECT_TRUE(recent().isEmpty());
    controller.handleCommand(kBackButton);
    openLibrary(QStringLiteral("Kitchen"));
    enterSearchWith(rows);
    action(11, 2);
    EXPECT_EQ(recent(), QStringList{chair("C")});
    EXPECT_EQ(state().root->files[0]->title, QStringLiteral("C"));
}

TEST_F(BlockActionsTest, SearchRowsNotDownloadedAreQueued)
{
    start();
    enterSearchWith({{QStringLiteral("r"), {}, {}, QStringLiteral("/nowhere/r.dwg"), 5, true, {}, 0, 0},
                     {QStringLiteral("q"), {}, {}, QStringLiteral("/nowhere/q.dwg"), 2, true, {}, 0, 0}});
    action(11, 0);
    EXPECT_EQ(search.enqueued, std::vector<int>{0});
    EXPECT_FALSE(search.rows[0].autoDownload);
    EXPECT_EQ(pump.pending(), 1u);
    action(11, 1);  // queued per its state, but not in the queue: not downloaded
    EXPECT_EQ(search.rows[1].state, 5);
    // Rows out of range and a hidden list do nothing.
    action(11, 5);
    view.visible[kSearchResultList] = false;
    action(11, 0);
    EXPECT_EQ(search.enqueued.size(), 1u);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(BlockActionsTest, CollectingASearchResultSignsInAndOffersToShowIt)
{
    start();
    enterSearchWith({{QStringLiteral("r"), {}, {}, chair("A"), 0, false, {}, 0, 0}, {QStringLiteral("s"), {}, {}, chair("B"), 4, false, {}, 0, 0}});
    favourites.collectInto = QStringLiteral("收藏夹1");

    // Not signed in: the host is asked, and a cancelled sign-in stops it.
    prompts.beforeTick = [this](int) { hostCommand(5, -1); };
    action(10, 0);
    EXPECT_EQ(host.requests(), (std::vector<int>{12}));
    EXPECT_TRUE(favourites.collected.isEmpty());

    state().userId = 25;
    prompts.answers = {false};
    action(10, 0);
    EXPECT_EQ(favourites.collected, QStringList{QStringLiteral("r")});
    EXPECT_EQ(prompts.asked.back().caption, QStringLiteral("收藏图块"));
    EXPECT_EQ(prompts.asked.back().okText, QStringLiteral("查看收藏"));
    EXPECT_EQ(search.rows[0].state, 1);
    EXPECT_TRUE(search.isCollected(chair("A")));

    prompts.answers = {true};
    const QString folder = hangFavourites(QStringLiteral("收藏夹1"), {QStringLiteral("r")});
    action(10, 1);
    EXPECT_EQ(state().panelMode, PanelMode::Browse);
    EXPECT_EQ(state().pendingOpenPath, folder);
    settle();
    EXPECT_EQ(state().currentTab, kFavouritesTab);
    EXPECT_EQ(state().selectedPath, folder);

    // Only present, uncollected rows can be collected.
    enterSearchWith({{QStringLiteral("t"), {}, {}, chair("A"), 1, false, {}, 0, 0}});
    action(10, 0);
    EXPECT_EQ(favourites.collected.size(), 2);
}

// A server result's name is its file name; the collect dialog is given the name the row shows, so
// the ".dwg" does not make it warn of a forbidden character.
TEST_F(BlockActionsTest, CollectingASearchResultProposesItsNameWithoutTheExtension)
{
    start();
    state().userId = 25;
    const struct {
        const char* name;
        const char* proposed;
    } cases[] = {
        {"沙发.dwg", "沙发"},
        {"Coffee table 1200.DWG", "Coffee table 1200"},
        {"a.b.dwg", "a.b"},  // a dot of its own still warns
        {".dwg", ".dwg"},
        {"椅子", "椅子"},    // a local result's name is a title already
    };
    for (const auto& c : cases) {
        favourites.collected.clear();
        enterSearchWith({{QString::fromUtf8(c.name), {}, {}, chair("A"), 0, false, {}, 0, 0}});
        action(10, 0);
        EXPECT_EQ(favourites.collected, QStringList{QString::fromUtf8(c.proposed)}) << c.name;
    }
}

TEST_F(BlockActionsTest, LocalSearchFallbackForTheCurrentFailedSearch)
{
    start();
    search.ticket = 7;
    state().lastSearchText = QStringLiteral("a");
    state().searchState = 2;
    action(20, 6);
    EXPECT_EQ(search.shows, 0);
    EXPECT_EQ(state().searchState, 2);

    search.collectedPaths.insert(chair("A"));
    action(20, 7);
    EXPECT_EQ(state().searchState, 0);
    ASSERT_EQ(search.rows.size(), 1u);
    EXPECT_EQ(search.rows[0].localPath, chair("A"));
    EXPECT_EQ(search.rows[0].className, QStringLiteral("Kitchen"));
    EXPECT_EQ(search.rows[0].subClassName, QStringLiteral("Chairs"));
    EXPECT_EQ(search.rows[0].state, 1);
    EXPECT_EQ(search.forgotten, (std::vector<int>{6, 7}));

    state().lastSearchText = QStringLiteral("zzz");
    state().searchState = 2;
    action(20, 7);
    EXPECT_EQ(state().searchState, 3);
}

TEST_F(BlockActionsTest, UpdateNoticeShowsOnlyForANewerCatalogueVersion)
{
    QFile file(root() + QStringLiteral("/NewAllGalleryType.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<root><type id=\"R\"><item><name>Kitchen</name><url>u</url><ver>3</ver></item></type></root>");
    file.close();
    AppSettings().setInteger(QStringLiteral("RequestNetwork"), 0);
    start();

    // Hiding when there is no notice does nothing.
    const size_t repaints = view.repaints.size();
    action(7, 1);
    EXPECT_EQ(view.repaints.size(), repaints);
    EXPECT_EQ(view.visible.count(kUpdateNowButton), 0u);

    openLibrary(QStringLiteral("Kitchen"));
    EXPECT_TRUE(state().updateAvailable);
    EXPECT_TRUE(view.isControlVisible(kUpdateNowButton));
    action(7, 1);
    EXPECT_FALSE(state().updateAvailable);
    EXPECT_FALSE(view.isControlVisible(kUpdateNowButton));

    ASSERT_TRUE(SetInstalledLibraryVersion(QStringLiteral("Kitchen"), QStringLiteral("3")));
    action(7, 0);
    EXPECT_FALSE(state().updateAvailable);
}

TEST_F(BlockActionsTest, StatusLineAndTheFavouritesDeleteButton)
{
    start();
    openLibrary(QStringLiteral("Kitchen"));
    action(1, 1);
    EXPECT_EQ(state().statusBlockName, QStringLiteral("B"));
    action(1, 9);
    EXPECT_EQ(state().statusBlockName, QStringLiteral("B"));
    action(1, -1);
    EXPECT_EQ(state().statusBlockName, QString());
    action(5, 0);
    EXPECT_TRUE(view.enabled[kDeleteBlockButton]);
    action(5, -1);
    EXPECT_FALSE(view.enabled[kDeleteBlockButton]);
    // Tab clicks outside the list are ignored.
    action(21, 99);
    action(21, -1);
    settle();
    EXPECT_EQ(view.tabs.value(state().currentTab), QStringLiteral("Kitchen"));
}

TEST_F(BlockActionsTest, RenamingAFavouritesBlockRelabelsItsItem)
{
    start();
    const QString folder = root() + QStringLiteral("/25_收藏/收藏夹1");
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("/old.dwg"), 2000);
    state().currentTab = kFavouritesTab;
    state().selectedPath = folder;
    state().gridItems = {{false, QStringLiteral("old"), folder + QStringLiteral("/old.dwg"), {}},
                         {false, QStringLiteral("gone"), folder + QStringLiteral("/gone.dwg"), {}}};
    view.grid = {folder + QStringLiteral("/old.dwg"), folder + QStringLiteral("/gone.dwg")};

    // A rename that ends without a new path leaves the item as it was.
    action(4, 1);
    EXPECT_EQ(favourites.renamedBlocks, QStringList{folder + QStringLiteral("/gone.dwg")});
    EXPECT_EQ(view.grid[1], folder + QStringLiteral("/gone.dwg"));
    EXPECT_EQ(state().gridItems[1].title, QStringLiteral("gone"));

    favourites.renameTo = folder + QStringLiteral("/new.dwg");
    action(4, 0);
    EXPECT_EQ(view.grid[0], folder + QStringLiteral("/new.dwg"));
    EXPECT_EQ(state().statusBlockName, QStringLiteral("new"));

    // Outside the favourites it is not a rename.
    state().selectedPath = root() + QStringLiteral("/Kitchen/Chairs");
    action(4, 0);
    EXPECT_EQ(favourites.renamedBlocks.size(), 2);
}

} // namespace
} // namespace blockdock::test
