// Server replies the favourites cannot use: nothing shown from them, nothing written outside the
// user's favourites folder, no crash.

#include "FavouritesFixture.h"
#include "RawListener.h"

namespace blockdock::test {
namespace {

class BadReply : public FavouritesFixture {
protected:
    BadReply()
    {
        (void)SetOldFavouritesHandled();
        start();
    }

    // Serves these replies, one per request, and remembers what the library root held.
    void serve(const std::vector<std::string>& replies)
    {
        // Each reply is answered with status 200, in order, one per request.
        std::vector<RawListener::Step> script;
        for (const std::string& reply : replies)
            script.push_back(RawListener::Reply(200, reply));
        server = std::make_unique<RawListener>(script);
        useServer(server->url(QString()));
        // The snapshot taken after setup keeps files the fixture already made out of the later
        // comparison.
        before = listTree(root());
    }

    // Everything that appeared in the library root lies in the user's favourites folder.
    void expectNothingWrittenOutside()
    {
        // Paths are relative to the library root, so every new one must begin with the user's
        // favourites folder name.
        for (const QString& path : listTree(root())) {
            if (!before.contains(path)) {
                EXPECT_TRUE(path.startsWith(QStringLiteral("10001_收藏"))) << path.toStdString();
            }
        }
    }

    std::unique_ptr<RawListener> server;
    QStringList before;
};

TEST_F(BadReply, UnreadableFolderListFailsTheLoad)
{
    // Not XML, a wrong root element, an unclosed element, a plain word and an empty body.
    for (const char* reply : {"not xml <<<", "<?xml version=\"1.0\"?><other><favorites favorites_id=\"1\" favorites_name=\"a\"/></other>",
                              "<root><favorites favorites_id=\"1\" favorites_name=\"a\"></root>", "error", ""}) {
        serve({reply});
        EXPECT_EQ(favourites.loadFavourites(), 0) << reply;
        // A failed load is expected to leave sync state 3, no folders listed and no user folder on
        // disk.
        EXPECT_EQ(state().favouritesSyncState, 3) << reply;
        EXPECT_TRUE(favouritesFolders().isEmpty()) << reply;
        EXPECT_FALSE(QFileInfo::exists(userFolder())) << reply;
        expectNothingWrittenOutside();
    }
}

TEST_F(BadReply, FolderNamesThatAreNoSafeFolderHaveNoMirror)
{
    const std::string longName(300, 'n');
    // Two parent or current-directory names, names with a slash or backslash, an empty name, a
    // 300-character name and one ordinary name.
    serve({"<root><favorites favorites_id=\"1\" favorites_name=\"..\"/>"
           "<favorites favorites_id=\"2\" favorites_name=\"a/b\"/>"
           "<favorites favorites_id=\"3\" favorites_name=\".\"/>"
           "<favorites favorites_id=\"4\" favorites_name=\"a\\b\"/>"
           "<favorites favorites_id=\"5\" favorites_name=\"\"/>"
           "<favorites favorites_id=\"6\" favorites_name=\"" + longName + "\"/>"
           "<favorites favorites_id=\"7\" favorites_name=\"书房\"/></root>"});

    // loadFavourites returns 1 here although most names are refused.
    EXPECT_EQ(favourites.loadFavourites(), 1);
    // The long name cannot be made on disk but is still shown; its blocks will not arrive.
    EXPECT_EQ(favouritesFolders(), (QStringList{QString::fromStdString(longName), QStringLiteral("书房")}));
    // Only the ordinary name gets a folder on disk.
    EXPECT_EQ(listTree(userFolder()), QStringList{QStringLiteral("书房")});
    expectNothingWrittenOutside();
}

TEST_F(BadReply, RepeatedFolderIdIsOneEntryButTwoButtons)
{
    serve({"<root><favorites favorites_id=\"1\" favorites_name=\"甲\"/><favorites favorites_id=\"1\" favorites_name=\"乙\"/></root>"});
    EXPECT_EQ(favourites.loadFavourites(), 1);
    EXPECT_EQ(favouritesFolders(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // The index keeps one entry for the repeated id, the first name; the second name's folder maps
    // to an empty favoritesId.
    ASSERT_EQ(favourites.store().index().entries().size(), 1u);
    EXPECT_EQ(favourites.store().index().entries().begin()->second.folder.name, QStringLiteral("甲"));
    EXPECT_EQ(favourites.store().index().folderByPath(userFolder() + QStringLiteral("/乙")).favoritesId, QString());
}

TEST_F(BadReply, BlockNamesAndAddressesThatAreNoSafeFileAreLeftOut)
{
    // The folder list comes first, then the block list the folder open requests.
    serve({"<root><favorites favorites_id=\"1\" favorites_name=\"客厅\"/></root>",
           "<root><dwg dwg_id=\"1\" filename=\"../逃逸.dwg\" dwg_url=\"http://127.0.0.1:1/a.dwg\"/>"
           "<dwg dwg_id=\"2\" filename=\"..\" dwg_url=\"http://127.0.0.1:1/b.dwg\"/>"
           "<dwg dwg_id=\"3\" filename=\"run.sh\" dwg_url=\"http://127.0.0.1:1/c.dwg\"/>"
           "<dwg dwg_id=\"4\" filename=\"沙发.dwg\" dwg_url=\"file:///etc/hostname\"/>"
           "<dwg dwg_id=\"4\" filename=\"沙发.dwg\" dwg_url=\"http://127.0.0.1:1/d.dwg\"/></root>"});
    ASSERT_EQ(favourites.loadFavourites(), 1);
    const QString folder = userFolder() + QStringLiteral("/客厅");
    ASSERT_TRUE(favourites.openFavouriteFolder(folder));

    const LibraryNode* node = FindNodeByPath(*state().root, folder);
    // Two of the five entries are listed, 沙发.dwg first.
    ASSERT_EQ(node->files.size(), 2u);
    EXPECT_EQ(node->files[0]->path, folder + QStringLiteral("/沙发.dwg"));
    // The first block of the name wins the address: the file address is refused.
    state().gridItems = {{false, QStringLiteral("沙发.dwg"), folder + QStringLiteral("/沙发.dwg"), {}}};
    state().currentTab = 1;
    pump.post({UM_FAVOURITES_EVENT, 0, 0});
    pump.drain();
    // Advancing the fake timers by 700 ms lets the panel's delayed download start.
    timers.advance(700);
    // Waits up to about 10 s for the download queue to become idle.
    for (int i = 0; i < 100 && !favourites.downloads().idle(); ++i)
        pump.waitAndDrain(100);
    // Nothing is downloaded into the folder, neither from the refused file address nor from the
    // later entry of the same name.
    EXPECT_EQ(listTree(folder), QStringList());
    expectNothingWrittenOutside();
}

TEST_F(BadReply, UnreadableBlockListShowsNothing)
{
    serve({"<root><favorites favorites_id=\"1\" favorites_name=\"客厅\"/></root>", "<html>oops</html>"});
    ASSERT_EQ(favourites.loadFavourites(), 1);
    // The second reply, an HTML page, makes opening the folder fail.
    EXPECT_FALSE(favourites.openFavouriteFolder(userFolder() + QStringLiteral("/客厅")));
}

} // namespace
} // namespace blockdock::test
