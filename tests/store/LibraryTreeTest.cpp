/*
 * Checks that LoadLibraries builds a tree from a library folder and that ReloadSection rebuilds
 * only one part of it. The tree has a root, one library for each name in the show list, category
 * folders under each library, and block files under each category. The fixture writes the show
 * list and placeholder block files into a temporary folder. Loading goes through a
 * VirtualTimerService, so each test can advance virtual time and see which timers fire.
 * RecordingPanel stores the callbacks that ReloadSection makes, and the assertions then read
 * `root` or `panel`.
 */
#include "FileOps.h"
#include "LibraryTree.h"
#include "RecentList.h"
#include "ShowList.h"
#include "VirtualTimerService.h"

#include "StoreFiles.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using test::WriteBytes;

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps the order of the node list, so a test can compare the whole vector and check the order the
// tree gives.
std::vector<QString> Titles(const std::vector<std::unique_ptr<LibraryNode>>& nodes)
{
    std::vector<QString> titles;
    for (const auto& n : nodes)
        titles.push_back(n->title);
    return titles;
}

// Stores each libraryReloaded call as a (library title, categoryAdded) pair and counts
// reloadFavourites calls, so tests can check which callback ran and with which flag.
class RecordingPanel : public LibraryTreePanel {
public:
    std::vector<std::pair<QString, bool>> reloaded;
    int favourites = 0;
    void libraryReloaded(const LibraryNode& library, bool categoryAdded) override { reloaded.emplace_back(library.title, categoryAdded); }
    void reloadFavourites() override { ++favourites; }
};

class LibraryTreeTest : public testing::Test {
protected:
    test::TempDir temp;
    // The library root is a subfolder of the temporary folder, so a test can check that a name
    // such as "../escape" creates nothing beside it.
    QString libraryRoot = temp.file(QStringLiteral("Tessellary"));
    VirtualTimerService timers;
    std::vector<int> fired;
    std::unique_ptr<LibraryNode> root;
    RecordingPanel panel;

    void SetUp() override
    {
        // Stopping the timer in its own handler makes each start fire at most once. `fired` then
        // lists the timer ids in firing order.
        timers.setHandler([this](int id) {
            fired.push_back(id);
            timers.stop(id);
        });
        QDir().mkpath(libraryRoot);
    }

    // The file holds three placeholder bytes, because only its path and name matter to the tree.
    // The absolute path is returned so tests can compare node paths.
    QString Block(const QString& relative)
    {
        const QString path = libraryRoot + u'/' + relative;
        WriteBytes(path, "dwg");
        return path;
    }
    QString Block(const char* relative) { return Block(U(relative)); }

    void Show(std::initializer_list<const char*> names)
    {
        std::vector<ShownLibrary> list;
        for (const char* name : names)
            list.push_back({U(name), QString()});
        // ASSERT_TRUE ends the test if the show list can't be written, so later checks never run
        // against a stale list.
        ASSERT_TRUE(WriteShowList(libraryRoot, list));
    }

    void Load() { LoadLibraries(root, libraryRoot, timers); }
    // at() throws when the index is past the end, so a missing library fails the test instead of
    // reading out of range.
    LibraryNode& Library(int i) { return *root->folders.at(static_cast<size_t>(i)); }
};

TEST_F(LibraryTreeTest, BuildsRootLibrariesCategoriesAndBlocks)
{
    Show({"厨房", "卫浴"});
    Block("厨房/chairs/钢琴.dwg");
    // The upper-case ".DWG" is still taken as a block.
    Block("厨房/chairs/餐桌.DWG");
    Block("厨房/chairs/椅子.dwg");
    // Only direct children of a category ending in the block extension are listed, so this text
    // file and deeper/hidden.dwg are skipped.
    Block("厨房/chairs/readme.dwg.txt");
    Block("厨房/chairs/deeper/hidden.dwg");
    Block("厨房/release 1.2/a.b.dwg");
    Block("厨房/loose.dwg");  // directly in the library: not shown
    Block("厨房/空/notes.txt");
    Load();

    EXPECT_EQ(root->title, kRootTitle);
    EXPECT_EQ(root->path, libraryRoot);
    EXPECT_EQ(root->kind, kDirKind);
    EXPECT_TRUE(root->ownerTitle.isEmpty());
    EXPECT_EQ(Titles(root->folders), (std::vector<QString>{U("厨房"), U("卫浴")}));
    EXPECT_TRUE(QFileInfo(libraryRoot + U("/卫浴")).isDir());  // listed but missing: created empty
    EXPECT_TRUE(Library(1).folders.empty());

    LibraryNode& kitchen = Library(0);
    EXPECT_EQ(kitchen.ownerTitle, kRootTitle);
    EXPECT_EQ(kitchen.path, libraryRoot + U("/厨房"));
    EXPECT_TRUE(kitchen.files.empty());
    EXPECT_EQ(Titles(kitchen.folders), (std::vector<QString>{U("chairs"), U("release 1.2")}));
    const LibraryNode& chairs = *kitchen.folders[0];
    EXPECT_EQ(chairs.ownerTitle, U("厨房"));
    EXPECT_EQ(chairs.parent, &kitchen);
    // Not the creation order: the tree sorts the blocks of a category, which here puts 餐桌 before
    // 钢琴 before 椅子.
    EXPECT_EQ(Titles(chairs.files), (std::vector<QString>{U("餐桌"), U("钢琴"), U("椅子")}));
    EXPECT_EQ(chairs.files[0]->ownerTitle, U("chairs"));
    EXPECT_EQ(chairs.files[0]->kind, kFileKind);
    // The title drops the extension, but the path keeps the file name exactly as it is on disk.
    EXPECT_EQ(chairs.files[0]->path, libraryRoot + U("/厨房/chairs/餐桌.DWG"));
    EXPECT_TRUE(chairs.folders.empty());
    // Only the last extension goes, so "a.b.dwg" becomes "a.b". The dot in the folder name
    // "release 1.2" plays no part.
    EXPECT_EQ(Titles(kitchen.folders[1]->files), std::vector<QString>{U("a.b")});
}

TEST_F(LibraryTreeTest, LooksAtTheFirstEighteenCategoryFoldersOnly)
{
    // Twenty folders A01 to A20 exist and only the first 18 by name are looked at. An empty A03
    // uses one of those 18 places but gives no category, so 17 remain and the last is still A18,
    // not A19.
    struct Case {
        const char* what;
        bool emptyA03;
        int categories;
        const char* last;
    } cases[] = {
        {"twenty folders", false, 18, "A18"},
        {"A03 without blocks still counts", true, 17, "A18"},
    };
    for (const Case& c : cases) {
        // Clears the folders left by the previous case.
        DeleteTree(libraryRoot);
        Show({"L"});
        // The folders are created from A20 down to A01, so a result starting at A01 shows it comes
        // from sorting, not creation order.
        for (int i = 20; i >= 1; --i) {
            // Zero-padding to two digits (3 becomes "A03") makes name order the same as number
            // order.
            const QString category = QStringLiteral("L/A%1").arg(i, 2, 10, QLatin1Char('0'));
            if (c.emptyA03 && i == 3)
                QDir().mkpath(libraryRoot + u'/' + category);
            else
                Block(category + U("/b.dwg"));
        }
        Load();
        const auto titles = Titles(Library(0).folders);
        ASSERT_EQ(titles.size(), static_cast<size_t>(c.categories)) << c.what;
        EXPECT_EQ(titles.front(), U("A01")) << c.what;
        EXPECT_EQ(titles.back(), U(c.last)) << c.what;
    }
}

TEST_F(LibraryTreeTest, ShowListGivesAtMost101DistinctNonEmptyLibraries)
{
    // The second "dup" and the empty name are dropped, and 150 more names follow. Only the first
    // 101 distinct non-empty names are kept: dup, then lib0 to lib99.
    std::vector<ShownLibrary> list{{U("dup"), {}}, {QString(), {}}, {U("dup"), {}}};
    for (int i = 0; i < 150; ++i)
        list.push_back({QStringLiteral("lib%1").arg(i), {}});
    ASSERT_TRUE(WriteShowList(libraryRoot, list));
    Load();
    ASSERT_EQ(root->folders.size(), 101u);
    EXPECT_EQ(root->folders[0]->title, U("dup"));
    EXPECT_EQ(root->folders[1]->title, U("lib0"));
    EXPECT_EQ(root->folders[100]->title, U("lib99"));
    EXPECT_FALSE(QFileInfo::exists(libraryRoot + U("/lib100")));  // never looked at
}

TEST_F(LibraryTreeTest, NamesThatAreNotPlainFolderNamesOrReservedMakeNothing)
{
    // Every name but "ok" is either not a single plain folder name (a dot, a parent step or a
    // separator) or a reserved name. None of them gives a node or creates a folder.
    Show({"..", "../escape", "a/b", ".", "ok", "Bath_tempDel", "search", "ad", "我的收藏", "1234_收藏", ".staging", "Show.xml"});
    Load();
    EXPECT_EQ(Titles(root->folders), std::vector<QString>{U("ok")});
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("escape"))));
    EXPECT_FALSE(QFileInfo::exists(libraryRoot + U("/a")));
    EXPECT_FALSE(QFileInfo::exists(libraryRoot + U("/Bath_tempDel")));
    EXPECT_FALSE(QFileInfo::exists(libraryRoot + U("/search")));
}

TEST_F(LibraryTreeTest, MissingOrBrokenFilesGiveAnEmptyTree)
{
    Load();
    EXPECT_TRUE(root->folders.empty());
    EXPECT_TRUE(root->files.empty());
    // A truncated show list and a recent file of invalid bytes still give an empty tree, not a
    // failed load.
    WriteBytes(ShowFilePath(libraryRoot), "<root><item>x</item>");
    WriteBytes(RecentFilePath(libraryRoot), "\xFF\xFE garbage");
    Load();
    EXPECT_TRUE(root->folders.empty());
    EXPECT_TRUE(root->files.empty());
}

TEST_F(LibraryTreeTest, ReloadKeepsTheRootAndDropsDeletedRecentBlocks)
{
    Show({"L"});
    const QString kept = Block("L/c/kept.dwg");
    const QString gone = Block("L/c/gone.dwg");
    WriteBytes(RecentFilePath(libraryRoot), "");
    Load();
    LibraryNode* const first = root.get();
    // Blocks are sorted, so files[0] is gone.dwg and files[1] is kept.dwg. Each AddRecent puts its
    // block first, so the saved order is kept, gone.
    AddRecent(*root, 2, *Library(0).folders[0]->files[0]);
    AddRecent(*root, 2, *Library(0).folders[0]->files[1]);
    SaveRecentList(root.get());
    QFile::remove(gone);

    Load();
    // Load keeps the same root object, so pointers to it stay valid across a full reload.
    EXPECT_EQ(root.get(), first);
    ASSERT_EQ(root->files.size(), 1u);
    EXPECT_EQ(root->files[0]->path, kept);
    EXPECT_EQ(Titles(Library(0).folders[0]->files), std::vector<QString>{U("kept")});
}

// Blocks inserted during the run and not saved yet stay listed across a full reload.
TEST_F(LibraryTreeTest, ReloadKeepsTheInsertsOfThisRun)
{
    Show({"L"});
    const QString saved = Block("L/c/saved.dwg");
    Block("L/c/inserted.dwg");
    WriteBytes(RecentFilePath(libraryRoot), QStringLiteral("<root><Item path=\"%1\" des=\"\"/></root>").arg(saved).toUtf8());
    Load();
    // The unsaved insert is in root->files only. The reload must merge it ahead of the one entry
    // read from the file.
    AddRecent(*root, 2, *Library(0).folders[0]->files[0]);  // inserted.dwg

    Load();

    std::vector<QString> titles;
    for (const auto& entry : root->files)
        titles.push_back(entry->title);
    EXPECT_EQ(titles, (std::vector<QString>{U("inserted"), U("saved")}));
}

TEST_F(LibraryTreeTest, EveryLoadRestartsTheTabsTimer)
{
    Load();
    // The second Load comes at t=100. Nothing fires by t=200 but the timer has fired by t=250, so
    // each load starts the delay again, and the delay is more than 100 and at most 150 ticks.
    timers.advance(100);
    Load();  // restarts it
    timers.advance(100);
    EXPECT_TRUE(fired.empty());
    timers.advance(50);
    EXPECT_EQ(fired, std::vector<int>{kTabsRebuildTimer});
}

TEST_F(LibraryTreeTest, ReloadSectionRebuildsOneEntry)
{
    Show({"L"});
    Block("L/c1/a.dwg");
    Load();
    // Lets the load's timer fire and forgets it, so later checks only see timers that
    // ReloadSection starts.
    timers.advance(200);
    fired.clear();

    // A new category in a library on disk: rescanning the library finds it.
    Block("L/c0/z.dwg");
    // Given a library path, ReloadSection rescans the library, so c0 sorts ahead of c1. The
    // callback flag stays false even though a category was found.
    ReloadSection(root, libraryRoot + U("/L"), timers, panel);
    EXPECT_EQ(Titles(Library(0).folders), (std::vector<QString>{U("c0"), U("c1")}));
    EXPECT_EQ(panel.reloaded, (std::vector<std::pair<QString, bool>>{{U("L"), false}}));

    // A category folder not yet in the tree is appended with its blocks, sorted.
    Block("L/b9/钢琴.dwg");
    Block("L/b9/餐桌.dwg");
    // Given a new category's path, the category is appended after the existing ones rather than
    // sorted in. Its blocks are sorted, and the flag is true.
    ReloadSection(root, libraryRoot + U("/L/b9"), timers, panel);
    EXPECT_EQ(Titles(Library(0).folders), (std::vector<QString>{U("c0"), U("c1"), U("b9")}));
    EXPECT_EQ(Titles(Library(0).folders[2]->files), (std::vector<QString>{U("餐桌"), U("钢琴")}));
    EXPECT_EQ(Library(0).folders[2]->ownerTitle, U("L"));
    EXPECT_EQ(panel.reloaded.back(), std::make_pair(U("L"), true));

    // A library folder not listed in "Show.xml" is appended under the root.
    Block("M.v2/c/x.dwg");
    ReloadSection(root, libraryRoot + U("/M.v2"), timers, panel);
    EXPECT_EQ(Titles(root->folders), (std::vector<QString>{U("L"), U("M.v2")}));
    EXPECT_EQ(Titles(Library(1).folders), std::vector<QString>{U("c")});
    EXPECT_EQ(panel.reloaded.back(), std::make_pair(U("M.v2"), false));

    // Nothing changes for a category without blocks, a block, a known category, or a folder deeper down.
    const size_t before = panel.reloaded.size();
    QDir().mkpath(libraryRoot + U("/L/empty"));
    Block("L/c1/deep/d.dwg");
    // Each path here is an empty category, a block, a known category or a folder too deep to be a
    // category, so none changes the tree or calls the panel.
    for (const char* path : {"/L/empty", "/L/c1/a.dwg", "/L/c1", "/L/c1/deep"})
        ReloadSection(root, libraryRoot + U(path), timers, panel);
    EXPECT_EQ(Library(0).folders.size(), 3u);
    EXPECT_EQ(panel.reloaded.size(), before);
    timers.advance(200);
    // None of the partial reloads in this test started the tabs timer.
    EXPECT_TRUE(fired.empty());

    // The favourites section only asks the panel to reload favourites.
    ReloadSection(root, kFavouritesSection, timers, panel);
    EXPECT_EQ(panel.favourites, 1);
}

TEST_F(LibraryTreeTest, ReloadSectionLoadsEverythingForTheRootOrAMissingPath)
{
    Show({"L"});
    Block("L/c/a.dwg");
    // Both the root path and a path missing on disk make ReloadSection do a full load.
    for (const QString& path : {libraryRoot, libraryRoot + U("/L/gone")}) {
        root.reset();
        Load();
        timers.advance(200);
        fired.clear();
        // Emptying the libraries first shows that ReloadSection rebuilt them, not that they were
        // left over.
        root->folders.clear();
        ReloadSection(root, path, timers, panel);
        EXPECT_EQ(Titles(root->folders), std::vector<QString>{U("L")});
        timers.advance(150);
        EXPECT_EQ(fired, std::vector<int>{kTabsRebuildTimer});
    }
}

TEST_F(LibraryTreeTest, ReloadSectionOfTheRecentListReadsItAgain)
{
    const QString block = Block("L/c/a.dwg");
    WriteBytes(RecentFilePath(libraryRoot), QStringLiteral("<root><Item path=\"%1\" des=\"\"/></root>").arg(block).toUtf8());
    Load();
    // Clearing the list shows that reloading the recent section reads the file again. The entry
    // comes back even though no show list names L.
    root->files.clear();
    ReloadSection(root, kRecentSection, timers, panel);
    ASSERT_EQ(root->files.size(), 1u);
    EXPECT_EQ(root->files[0]->path, block);
}

} // namespace
} // namespace blockdock
