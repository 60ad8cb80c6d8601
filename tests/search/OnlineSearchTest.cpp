// The online search through the panel controller against the reference server: the state of
// each result, the cache versions, the fall-back to local results, stale searches, automatic and
// asked-for downloads, and an empty outcome.

#include "SearchFixture.h"

#include "IniFile.h"
#include "LibraryNode.h"
#include "RawListener.h"

#include <QFileInfo>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;
using Library = ReferenceServer::Library;

QString Cached(const QString& library, const QString& category, const QString& file)
{
    // A cached result lives under the root's search folder, by library, then category, then file
    // name.
    return GetLibraryRoot() + u"/search/"_s + library + u'/' + category + u'/' + file;
}

// Kitchen version 3: Chairs with four blocks, Tables with one; Garden version 1: Benches with
// one block too small to be a drawing.
std::vector<Library> Libraries()
{
    // Bench1 is 500 bytes, under the 1024-byte bound that DrawingBytes stays above, so downloading
    // it is refused.
    const QByteArray drawing = DrawingBytes();
    return {{u"Kitchen"_s, 3,
             {{u"Chairs"_s, {{u"Chair1.dwg"_s, drawing}, {u"Chair2.dwg"_s, drawing}, {u"Chair3.dwg"_s, drawing}, {u"Chair4.dwg"_s, drawing}}},
              {u"Tables"_s, {{u"Table1.dwg"_s, drawing}}}}},
            {u"Garden"_s, 1, {{u"Benches"_s, {{u"Bench1.dwg"_s, QByteArray(500, 'b')}}}}}};
}

class OnlineSearchTest : public SearchFixture {
protected:
    // The server member is built with the fixture, so its address is known when SetUp stores it in
    // the settings.
    void SetUp() override { useServer(server_.root()); }

    ReferenceServer server_{Libraries()};
};

TEST_F(OnlineSearchTest, EachResultShowsWhereItsBlockIs)
{
    const QString chair = root() + u"/Kitchen/Chairs/"_s;
    // ver.ini stores Kitchen at 3, the server's version, so the cached Chair3 is kept rather than
    // deleted.
    WriteTestFile(root() + u"/search/ver.ini"_s, "[version]\nKitchen=3\n");
    WriteTestFile(chair + u"Chair1.dwg"_s, DrawingBytes());
    WriteTestFile(chair + u"Chair2.dwg"_s, DrawingBytes());
    WriteTestFile(Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair3.dwg"_s), DrawingBytes());
    start({u"Kitchen"_s});
    // A favourite whose name matches comes first.
    LibraryNode& tree = *state().root;
    // The favourite Chair9 is added to the tree in memory only; nothing for it is written to disk.
    auto favourites = MakeNode(kRootTitle, u"我的收藏"_s, root() + u"/25_收藏"_s, kDirKind);
    auto folder = MakeNode(u"我的收藏"_s, u"Mine"_s, root() + u"/25_收藏/Mine"_s, kDirKind);
    AddChildNode(*folder, MakeNode(u"Mine"_s, u"Chair9"_s, root() + u"/25_收藏/Mine/Chair9.dwg"_s, kFileKind), false);
    AddChildNode(*favourites, std::move(folder), false);
    AddChildNode(tree, std::move(favourites), false);
    // Chair2 is both in the library and marked as collected.
    online.markCollected(chair + u"Chair2.dwg"_s);

    search(u"chair"_s);

    EXPECT_EQ(state().searchState, 0);
    EXPECT_EQ(rowNames(), (QStringList{u"Chair9"_s, u"Chair1.dwg"_s, u"Chair2.dwg"_s, u"Chair3.dwg"_s, u"Chair4.dwg"_s}));
    // The favourite and the collected Chair2 read 1, the installed Chair1 reads 0 and the cached
    // Chair3 reads 4. Chair4, on neither disk, reads 5, with automatic download on and its size
    // taken from the reply.
    EXPECT_EQ(rowStates(), (std::vector<int>{1, 0, 1, 4, 5}));
    EXPECT_EQ(online.row(1).localPath, chair + u"Chair1.dwg"_s);
    EXPECT_EQ(online.row(3).localPath, Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair3.dwg"_s));
    EXPECT_EQ(online.row(4).localPath, Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair4.dwg"_s));
    EXPECT_TRUE(online.row(4).autoDownload);
    EXPECT_EQ(online.row(4).size, DrawingBytes().size());
    EXPECT_EQ(list.rows, 5);
    EXPECT_TRUE(view.isControlVisible(kSearchResultList));

    // An installed result is inserted as any library block.
    action(11, 1);
    // Action 11 on the installed row sends the host its path as text, then request 9.
    EXPECT_EQ(host.events, (std::vector<std::string>{"text " + (chair + u"Chair1.dwg"_s).toStdString(), "request 9"}));
}

TEST_F(OnlineSearchTest, ARaisedVersionDeletesExactlyItsClassFolder)
{
    start({});
    // Kitchen is stored at 2 while the server has 3. Kitchens shares Kitchen's prefix, so it tests
    // that the deletion matches whole folder names only.
    WriteTestFile(root() + u"/search/ver.ini"_s, "[version]\nKitchen=2\nGarden=1\n");
    WriteTestFile(Cached(u"Kitchen"_s, u"Chairs"_s, u"Old.dwg"_s), DrawingBytes());
    WriteTestFile(Cached(u"Garden"_s, u"Benches"_s, u"Old.dwg"_s), DrawingBytes());
    WriteTestFile(Cached(u"Kitchens"_s, u"Chairs"_s, u"Old.dwg"_s), DrawingBytes());

    search(u"1"_s);

    // Only the Kitchen folder goes. Garden's version matches, and Kitchens is another library.
    EXPECT_FALSE(QFileInfo::exists(root() + u"/search/Kitchen"_s));
    EXPECT_TRUE(QFileInfo::exists(Cached(u"Garden"_s, u"Benches"_s, u"Old.dwg"_s)));
    EXPECT_TRUE(QFileInfo::exists(Cached(u"Kitchens"_s, u"Chairs"_s, u"Old.dwg"_s)));
    const IniFile versions = IniFile::load(root() + u"/search/ver.ini"_s);
    // The stored versions are raised to the server's, so Kitchen now reads 3.
    EXPECT_EQ(versions.integer(u"version"_s, u"Kitchen"_s, -1), 3);
    EXPECT_EQ(versions.integer(u"version"_s, u"Garden"_s, -1), 1);

    // With the version stored, a new cache survives the next search.
    WriteTestFile(Cached(u"Kitchen"_s, u"Chairs"_s, u"New.dwg"_s), DrawingBytes());
    search(u"Chair"_s);
    EXPECT_TRUE(QFileInfo::exists(Cached(u"Kitchen"_s, u"Chairs"_s, u"New.dwg"_s)));
}

TEST_F(OnlineSearchTest, OnlyTheNewestOfTwoQuickSearchesIsShown)
{
    start({});
    // Two searches are started back to back without waiting. After both replies are in and
    // handled, only the second one's rows may show.
    view.setSearchText(u"Chair"_s);
    controller.handleCommand(kSearchButton);
    view.setSearchText(u"Table"_s);
    controller.handleCommand(kSearchButton);
    // Both replies are in before the panel handles either.
    online.waitForWorkers();
    pump.drain();
    timers.advance(10);

    EXPECT_EQ(rowNames(), QStringList{u"Table1.dwg"_s});
    EXPECT_EQ(state().searchState, 0);
    EXPECT_EQ(state().lastSearchText, u"Table"_s);
}

TEST_F(OnlineSearchTest, NothingFoundLeavesTheListHidden)
{
    start({});
    search(u"Wardrobe"_s);
    EXPECT_EQ(state().searchState, 3);
    EXPECT_EQ(online.rowCount(), 0);
    EXPECT_FALSE(view.isControlVisible(kSearchResultList));
}

TEST_F(OnlineSearchTest, OnlyVisibleRowsDownloadByThemselves)
{
    start({});
    search(u"Chair"_s);
    // All four chairs are missing locally.
    ASSERT_EQ(rowStates(), (std::vector<int>{5, 5, 5, 5}));
    // Only rows 0 and 1 are visible; the list's default lastVisible of 5 would include all four.
    list.firstVisible = 0;
    list.lastVisible = 1;
    for (int row = 0; row < 4; ++row)
        action(18, row);
    timers.advance(700);  // timer 1006
    // Rows 0 and 1 are being fetched, or on a quick machine already are; rows 2 and 3 wait.
    const std::vector<int> states = rowStates();
    for (const int row : {0, 1})
        EXPECT_TRUE(states[row] == 2 || states[row] == 4) << "row " << row << " state " << states[row];
    EXPECT_EQ(states[2], 5);
    EXPECT_EQ(states[3], 5);

    waitFor([this] { return online.row(0).state == 4 && online.row(1).state == 4; });
    // Chair1's cached file has the full drawing size, so it was written whole.
    EXPECT_EQ(QFileInfo(Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair1.dwg"_s)).size(), DrawingBytes().size());
    EXPECT_TRUE(QFileInfo::exists(Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair2.dwg"_s)));
    EXPECT_FALSE(QFileInfo::exists(Cached(u"Kitchen"_s, u"Chairs"_s, u"Chair3.dwg"_s)));
    // Both fetched rows had their previews refreshed.
    EXPECT_TRUE(list.previews.count(0) && list.previews.count(1));
}

TEST_F(OnlineSearchTest, ADownloadOfAtMost1024BytesIsRefused)
{
    start({});
    search(u"Bench"_s);
    ASSERT_EQ(rowStates(), std::vector<int>{5});

    // Asked for by the user: the failure shows for 3 seconds.
    action(11, 0);
    // The row turns 2 at once, before any worker result. It turns 3 on failure and later back to
    // 5.
    EXPECT_EQ(rowStates(), std::vector<int>{2});
    waitFor([this] { return online.row(0).state == 3; });
    EXPECT_FALSE(QFileInfo::exists(Cached(u"Garden"_s, u"Benches"_s, u"Bench1.dwg"_s)));
    waitFor([this] { return online.row(0).state == 5; });

    // Fetched by itself: back to "not on disk" at once, and no longer fetched by itself.
    online.setAutoDownload(0, true);
    // With automatic download set, action 18 plus the timer makes the row fetch by itself.
    action(18, 0);
    timers.advance(700);
    waitFor([this] { return online.row(0).state == 5; });
    // A refused automatic fetch clears autoDownload, so the row stops fetching by itself.
    EXPECT_FALSE(online.row(0).autoDownload);
}

TEST_F(OnlineSearchTest, AFileUnder1024BytesIsDeletedWhenUsed)
{
    WriteTestFile(root() + u"/search/ver.ini"_s, "[version]\nKitchen=3\n");
    // A 100-byte cached Table1 at the matching version shows as 4 before use.
    WriteTestFile(Cached(u"Kitchen"_s, u"Tables"_s, u"Table1.dwg"_s), QByteArray(100, 't'));
    start({});
    search(u"Table"_s);
    ASSERT_EQ(rowStates(), std::vector<int>{4});
    action(11, 0);
    // Using it deletes the short file, sets the row back to 5, and sends nothing to the host.
    EXPECT_EQ(rowStates(), std::vector<int>{5});
    EXPECT_FALSE(QFileInfo::exists(Cached(u"Kitchen"_s, u"Tables"_s, u"Table1.dwg"_s)));
    EXPECT_TRUE(host.events.empty());
}

// No server: the same text is searched in the local tree.
class OfflineSearchTest : public SearchFixture {
protected:
    // The listener closes every connection at once, so each online search fails.
    void SetUp() override { useServer(closed_.url({})); }

    RawListener closed_{{RawListener::CloseAtOnce()}};
};

TEST_F(OfflineSearchTest, AFailedSearchShowsLocalMatchesOrNothingFound)
{
    WriteTestFile(root() + u"/Kitchen/Chairs/Chair1.dwg"_s, DrawingBytes());
    WriteTestFile(root() + u"/Kitchen/Chairs/Stool.dwg"_s, DrawingBytes());
    start({u"Kitchen"_s});

    search(u"chair"_s);
    EXPECT_EQ(state().searchState, 0);
    // The local match is named without its .dwg suffix, reads 0, and has no download address;
    // Stool does not match "chair".
    EXPECT_EQ(rowNames(), QStringList{u"Chair1"_s});
    EXPECT_EQ(rowStates(), std::vector<int>{0});
    EXPECT_TRUE(online.row(0).downloadUrl.isEmpty());

    search(u"Wardrobe"_s);
    EXPECT_EQ(state().searchState, 3);
    EXPECT_EQ(online.rowCount(), 0);
}

} // namespace
} // namespace blockdock::test
