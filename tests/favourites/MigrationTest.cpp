// The one-time move of the old local favourites into the cloud, against the reference server
// and, for the server's processing states, a scripted one.

#include "FavouritesFixture.h"
#include "RawListener.h"
#include "ReferenceServer.h"

#include "LegacyUpload.h"

#include <set>

namespace blockdock::test {
namespace {

// The old local favourites folder under the library root; every migration test seeds it or checks
// that it survived.
QString LegacyFolder()
{
    return GetLibraryRoot() + QStringLiteral("/我的收藏");
}

// Seeds two drawings in two subfolders plus one text file in the old folder, and points the panel
// at a fresh reference server before any test calls start(). legacyBefore lets each test prove
// that the old folder was left as it was.
class Migration : public FavouritesFixture {
protected:
    Migration()
    {
        // server is a member, so it is already running when this body runs, and root() holds its
        // address.
        useServer(server.root());
        writeFile(LegacyFolder() + QStringLiteral("/收藏夹1/床.dwg"), "bed");
        writeFile(LegacyFolder() + QStringLiteral("/厨房/灶台.dwg"), "stove");
        // The expected clouds below never list this file, so only drawings are migrated.
        writeFile(LegacyFolder() + QStringLiteral("/厨房/说明.txt"), "not a block");
        // Taken after the writes, so later comparisons cover all three files and their folders.
        legacyBefore = listTree(LegacyFolder());
    }

    // Handles what the upload worker posts until the sync ended one way or the other.
    void waitForUpload()
    {
        // At most 300 rounds of 100 ms, about 30 s of fake time, while the state stays at 2, the
        // value a test sees right after Replace. Each round handles what the worker posted and
        // moves the fake timers by the same 100 ms, so timer-driven steps of the sync can run.
        for (int i = 0; i < 300 && state().favouritesSyncState == 2; ++i) {
            pump.waitAndDrain(100);
            timers.advance(100);
        }
        // Runs whether the loop ended on a new state or on the round limit.
        settle();
    }

    // Folder name to its block names, sorted.
    std::map<QString, std::set<QString>> cloud() const
    {
        std::map<QString, std::set<QString>> result;
        for (const FolderEntry& folder : server.folders()) {
            // operator[] creates the entry, so a folder without blocks still shows up with an
            // empty set, and two folders of one name merge.
            auto& names = result[folder.name];
            for (const BlockEntry& block : server.blocks(folder.id))
                names.insert(block.filename);
        }
        return result;
    }

    ReferenceServer server;
    QStringList legacyBefore;
};

// The cloud already holds 云端 with one block, so it differs from the old folder: opening stops at
// state 0 with Replace and Keep shown and no folder listed. Replace moves to 2, and after the
// upload the cloud holds exactly the old folders.
TEST_F(Migration, LegacyFolderThatDiffersAsksAndReplaceUploadsIt)
{
    const QString folder = server.createFolder(QStringLiteral("云端"));
    ASSERT_TRUE(server.addBlock(folder, QStringLiteral("沙发.dwg"), "sofa"));
    start();
    openFavourites();

    EXPECT_EQ(state().favouritesSyncState, 0);
    EXPECT_TRUE(view.isControlVisible(kReplaceButton));
    EXPECT_TRUE(view.isControlVisible(kKeepButton));
    EXPECT_TRUE(favouritesFolders().isEmpty());

    controller.handleCommand(kReplaceButton);
    EXPECT_EQ(state().favouritesSyncState, 2);
    waitForUpload();

    // 云端 and its 沙发.dwg are gone, so Replace clears the cloud rather than merging; 说明.txt is left
    // out.
    const std::map<QString, std::set<QString>> expected{{QStringLiteral("收藏夹1"), {QStringLiteral("床.dwg")}},
                                                        {QStringLiteral("厨房"), {QStringLiteral("灶台.dwg")}}};
    EXPECT_EQ(cloud(), expected);
    EXPECT_TRUE(OldFavouritesHandled());
    EXPECT_EQ(state().favouritesSyncState, -1);
    EXPECT_EQ(state().currentTab, 1);
    QStringList shown = favouritesFolders();
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("厨房"), QStringLiteral("收藏夹1")}));
    // The old folder is as it was; the package stays, the temporary name is gone.
    EXPECT_EQ(listTree(LegacyFolder()), legacyBefore);
    EXPECT_TRUE(QFile::exists(root() + QStringLiteral("/10001.zip")));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/10001")));
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/.favourites-packing")));
}

// With no cloud folder there is nothing to lose, so the upload starts on opening and no prompt is
// recorded.
TEST_F(Migration, EmptyCloudTakesTheLegacyFolderWithoutAQuestion)
{
    start();
    openFavourites();
    EXPECT_TRUE(prompts.asked.empty());
    waitForUpload();
    // Counts folders: 收藏夹1 and 厨房.
    EXPECT_EQ(cloud().size(), 2u);
    EXPECT_TRUE(OldFavouritesHandled());
    EXPECT_EQ(favouritesFolders().size(), 2);
}

// Keep writes the marker and shows only the cloud's folder. A later load leaves the state at -1,
// so the question is not raised again, and neither the cloud nor the old folder changes.
TEST_F(Migration, KeepWritesTheMarkerAndNeverAsksAgain)
{
    server.createFolder(QStringLiteral("云端"));
    start();
    openFavourites();
    ASSERT_EQ(state().favouritesSyncState, 0);

    controller.handleCommand(kKeepButton);
    settle();

    EXPECT_TRUE(OldFavouritesHandled());
    EXPECT_EQ(favouritesFolders(), QStringList{QStringLiteral("云端")});
    EXPECT_EQ(state().favouritesSyncState, -1);
    EXPECT_EQ(favourites.loadFavourites(), 1);
    EXPECT_EQ(state().favouritesSyncState, -1);
    EXPECT_EQ(cloud().size(), 1u);
    EXPECT_EQ(listTree(LegacyFolder()), legacyBefore);
}

TEST_F(Migration, FailedSyncShowsRetryAndKeepsTheLegacyFolder)
{
    server.createFolder(QStringLiteral("云端"));
    start();
    openFavourites();
    ASSERT_EQ(state().favouritesSyncState, 0);
    // Stopped after the question was raised, so the check that found a differing cloud succeeded
    // and only the upload meets the dead server.
    server.stop();

    controller.handleCommand(kReplaceButton);
    waitForUpload();

    EXPECT_EQ(state().favouritesSyncState, 4);
    EXPECT_TRUE(view.isControlVisible(kRetryButton));
    EXPECT_FALSE(OldFavouritesHandled());
    EXPECT_EQ(listTree(LegacyFolder()), legacyBefore);

    // Still out of reach: the retry ends in the same state.
    controller.handleCommand(kRetryButton);
    pump.drain();
    EXPECT_EQ(state().favouritesSyncState, 4);

    // The old folder moved away, a server in reach: the retry loads and shows the folders.
    ASSERT_TRUE(QDir(LegacyFolder()).removeRecursively());
    // The stopped server is not restarted; a new one on its own port takes over through useServer.
    ReferenceServer second;
    useServer(second.root());
    second.createFolder(QStringLiteral("云端"));
    controller.handleCommand(kRetryButton);
    settle();
    EXPECT_EQ(state().favouritesSyncState, -1);
    EXPECT_EQ(favouritesFolders(), QStringList{QStringLiteral("云端")});
    EXPECT_EQ(view.categories[0].title, QStringLiteral("云端"));
    EXPECT_FALSE(view.isControlVisible(kRetryButton));
}

// A library already uses the temporary name 10001, which the first test saw vanish after packing,
// so the upload goes block by block and 10001.zip is never made. The upper-case plan.DWG still
// counts as a drawing, and 收藏夹1 exists in the cloud so its block lands there.
TEST_F(Migration, TakenTemporaryNameUploadsBlockByBlockAndTouchesNothing)
{
    // A library of that name: it must not be moved, replaced or packed.
    writeFile(root() + QStringLiteral("/10001/分类/块.dwg"), "library block");
    writeFile(LegacyFolder() + QStringLiteral("/plan.DWG"), "plan");
    server.createFolder(QStringLiteral("收藏夹1"));
    start();
    openFavourites();
    ASSERT_EQ(state().favouritesSyncState, 0);

    controller.handleCommand(kReplaceButton);
    waitForUpload();

    // The library's tree is unchanged, with both its folder and its file listed relative to it.
    EXPECT_EQ(listTree(root() + QStringLiteral("/10001")), (QStringList{QStringLiteral("分类"), QStringLiteral("分类/块.dwg")}));
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/10001.zip")));
    // Blocks of a folder the cloud lacks (厨房) and of the old folder itself go without a folder
    // id, which the server files under "我的收藏".
    const std::map<QString, std::set<QString>> expected{
        {QStringLiteral("收藏夹1"), {QStringLiteral("床.dwg")}},
        {QStringLiteral("我的收藏"), {QStringLiteral("plan.DWG"), QStringLiteral("灶台.dwg")}}};
    EXPECT_EQ(cloud(), expected);
    EXPECT_TRUE(OldFavouritesHandled());
}

// With a marker naming 10001: when the old folder is absent, 10001 is renamed back to 我的收藏; when
// the old folder exists, 10001 is left in place. The marker is removed in both cases.
TEST(LegacyRestore, FolderLeftUnderTheTemporaryNameGetsItsNameBack)
{
    struct Case {
        const char* name;
        bool legacyPresent;      // the old folder exists besides the temporary one
        bool expectRenamed;
    };
    for (const Case& c : {Case{"killed while packing", false, true}, Case{"temporary name is someone else's", true, false}}) {
        TempDir dir;
        const QString root = dir.path();
        QDir().mkpath(root + QStringLiteral("/10001/收藏夹1"));
        // Opening for writing creates the empty file; the unnamed QFile closes it at the end of
        // the statement.
        QFile(root + QStringLiteral("/10001/收藏夹1/床.dwg")).open(QIODevice::WriteOnly);
        if (c.legacyPresent)
            QDir().mkpath(root + QStringLiteral("/我的收藏"));
        QFile marker(root + QStringLiteral("/.favourites-packing"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        // The marker's content is the temporary folder's name.
        marker.write("10001");
        marker.close();

        RestoreLegacyFavourites(root);

        EXPECT_EQ(QFile::exists(root + QStringLiteral("/我的收藏/收藏夹1/床.dwg")), c.expectRenamed) << c.name;
        EXPECT_EQ(QFileInfo::exists(root + QStringLiteral("/10001")), !c.expectRenamed) << c.name;
        EXPECT_FALSE(marker.exists()) << c.name;
    }
}

using LegacyPoll = FavouritesFixture;

// The server answers the upload with an empty text and is then polled.
TEST_F(LegacyPoll, ProcessingStatesEndTheSync)
{
    // Each script answers lfsync with "success" and lfupload with an empty text, then gives one
    // reply per lfstatu poll. In these cases "0" ends in success, "1" costs one 5000 ms wait and
    // another poll, and "error" ends in failure, so waits equals the count of "1"s: {"1","1","0"}
    // gives done with 2 waits.
    struct Case {
        std::vector<std::string> states;
        bool done;
        int waits;
    };
    for (const Case& c : {Case{{"1", "1", "0"}, true, 2}, Case{{"0"}, true, 0}, Case{{"1", "error"}, false, 1}}) {
        TempDir dir;
        QDir().mkpath(dir.file(QStringLiteral("我的收藏/收藏夹1")));
        QFile block(dir.file(QStringLiteral("我的收藏/收藏夹1/床.dwg")));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.write("bed");
        block.close();
        std::vector<RawListener::Step> script{RawListener::Reply(200, "success"), RawListener::Reply(200, "")};
        for (const std::string& state : c.states)
            script.push_back(RawListener::Reply(200, state));
        RawListener server(script);
        AppSettings().setText(QStringLiteral("ServerRoot"), server.url(QString()));

        std::vector<int> waits;
        // The wait callback only records, so the test does not sleep and can check that each
        // requested wait is 5000 ms.
        const bool done = SyncLegacyFavourites({dir.path(), 10001, QStringLiteral("token-1"), [&](int ms) { waits.push_back(ms); }});

        EXPECT_EQ(done, c.done) << c.states.size();
        EXPECT_EQ(waits, std::vector<int>(static_cast<size_t>(c.waits), 5000));
        const std::vector<std::string> requests = server.requests();
        // One request per scripted reply: no poll follows a final state.
        ASSERT_EQ(requests.size(), 2 + c.states.size());
        EXPECT_NE(RequestLine(requests[0]).find("/gallery/lfsync?usertoken=token-1&fs=%E6%94%B6%E8%97%8F%E5%A4%B91 "), std::string::npos);
        EXPECT_NE(RequestLine(requests[1]).find("/gallery/lfupload "), std::string::npos);
        EXPECT_NE(BodyOf(requests[1]).find("filename=\"10001.zip\""), std::string::npos);
        EXPECT_NE(RequestLine(requests.back()).find("/gallery/lfstatu?usertoken=token-1 "), std::string::npos);
        // The sync leaves the source drawing on disk.
        EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("我的收藏/收藏夹1/床.dwg"))));
    }
}

} // namespace
} // namespace blockdock::test
