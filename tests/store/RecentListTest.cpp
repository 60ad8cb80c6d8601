/*
 * Checks the recent list. SaveRecentList writes root->files to an XML file for the library root,
 * LoadRecentList replaces root->files with the file's usable entries, and AddRecent and
 * AddRecentSearchResult put new entries first. In the fixture, the root node's path is a folder
 * inside a temporary folder. Add appends a node with root as its parent and skips AddRecent, so
 * save tests control the exact order of entries.
 */
#include "LibraryNode.h"
#include "RecentList.h"

#include "StoreFiles.h"
#include "../support/TempDir.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using test::ReadBytes;
using test::WriteBytes;

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class RecentListTest : public testing::Test {
protected:
    test::TempDir temp;
    std::unique_ptr<LibraryNode> root = MakeNode(QString(), kRootTitle, temp.file(QStringLiteral("Tessellary")), kDirKind);
    QString file = RecentFilePath(root->path);

    QString Block(const char* relative)
    {
        const QString path = root->path + u'/' + U(relative);
        WriteBytes(path, "dwg");
        return path;
    }

    void Add(const QString& path, const QString& description = {})
    {
        // The title stays empty: the saved format holds only path and description.
        root->files.push_back(MakeNode(kRootTitle, QString(), path, kFileKind, description));
        root->files.back()->parent = root.get();
    }

    std::vector<QString> Paths() const
    {
        std::vector<QString> paths;
        for (const auto& f : root->files)
            paths.push_back(f->path);
        return paths;
    }
};

TEST_F(RecentListTest, WritesTheExactFormatWithEntities)
{
    WriteBytes(file, "");
    Add(U("/l/A & B/<椅子>.dwg"), U("say \"hi\" & 'bye'"));
    Add(U("/l/x.dwg"));
    SaveRecentList(root.get());
    // The expected bytes are a UTF-8 BOM, CR line ends, and &, <, > and " written as entities
    // while the apostrophe is left as it is.
    EXPECT_EQ(ReadBytes(file),
              QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<root>\r"
                         "<Item path=\"/l/A &amp; B/&lt;椅子&gt;.dwg\" des=\"say &quot;hi&quot; &amp; 'bye'\" />\r"
                         "<Item path=\"/l/x.dwg\" des=\"\" />\r"
                         "</root>\r"));
}

TEST_F(RecentListTest, SavedPathsComeBackUnchanged)
{
    WriteBytes(file, "");
    // Tabs, newlines, quotes, angle brackets and Chinese text in a path all come back the same.
    // Each description is set to its path, so descriptions are checked the same way.
    const QString paths[] = {Block("A&B/c.dwg"), Block("q\"uote <1>/d.dwg"), Block("tab\there/line\nend.dwg"), Block("沙发/三人 沙发.DWG")};
    for (const QString& p : paths)
        Add(p, p);
    SaveRecentList(root.get());
    LoadRecentList(*root);
    ASSERT_EQ(root->files.size(), std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i) {
        EXPECT_EQ(root->files[i]->path, paths[i]);
        EXPECT_EQ(root->files[i]->description, paths[i]);
    }
}

TEST_F(RecentListTest, WritesTheNewestFiveHundred)
{
    WriteBytes(file, "");
    for (int i = 0; i < 600; ++i)
        Add(QStringLiteral("/l/%1.dwg").arg(i));
    SaveRecentList(root.get());
    const QByteArray bytes = ReadBytes(file);
    // Only the first 500 entries of root->files, indices 0 to 499, are written. New entries go to
    // the front, so these are the newest.
    EXPECT_EQ(bytes.count("<Item "), kMaxSavedRecent);
    EXPECT_NE(bytes.indexOf("\"/l/0.dwg\""), -1);
    EXPECT_NE(bytes.indexOf("\"/l/499.dwg\""), -1);
    EXPECT_EQ(bytes.indexOf("\"/l/500.dwg\""), -1);
}

TEST_F(RecentListTest, LoadKeepsExistingDwgEntriesInFileOrder)
{
    const QString chair = Block("椅子/Part.DWG");
    const QString table = Block("餐桌/a.b.dwg");
    const QString text = Block("x/readme.dwg.txt");
    const QString gone = root->path + QStringLiteral("/x/gone.dwg");
    const QString folder = root->path + QStringLiteral("/x");
    // Dropped entries: the lower-case element, a non-block file, a missing file, an empty path, a
    // missing path attribute and a folder. A path listed twice is kept both times, so the result
    // is chair, table, chair.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\r<root>\r"
                                       "<Item path=\"%1\" des=\"座椅\" />\r"
                                       "<item path=\"%2\" des=\"lower-case element\" />\r"
                                       "<Item path=\"%3\" />\r"
                                       "<Item path=\"%4\" />\r"
                                       "<Item path=\"\" des=\"empty\" />\r"
                                       "<Item des=\"no path\" />\r"
                                       "<Item path=\"%5\" />\r"
                                       "<Item path=\"%2\" des=\"桌\" />\r"
                                       "<Item path=\"%1\" des=\"again\" />\r"
                                       "</root>\r")
                            .arg(chair, table, text, gone, folder);
    WriteBytes(file, QByteArray("\xEF\xBB\xBF") + xml.toUtf8());
    // This entry is present before the load and must be gone after it, because loading replaces
    // the list rather than adding to it.
    Add(U("/stale.dwg"));

    LoadRecentList(*root);
    EXPECT_EQ(Paths(), (std::vector<QString>{chair, table, chair}));
    EXPECT_EQ(root->files[0]->title, U("Part"));
    EXPECT_EQ(root->files[0]->description, U("座椅"));
    EXPECT_EQ(root->files[1]->title, U("a.b"));
    EXPECT_EQ(root->files[1]->ownerTitle, kRootTitle);
    EXPECT_EQ(root->files[1]->kind, kFileKind);
    EXPECT_EQ(root->files[1]->parent, root.get());
}

TEST_F(RecentListTest, UnreadableFilesGiveAnEmptyList)
{
    const QString block = Block("a/b.dwg");
    // Empty bytes, non-XML, truncated XML and a different root element each give an empty list.
    // The existing entry is cleared even then.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        QStringLiteral("<root><Item path=\"%1\" />").arg(block).toUtf8(),  // truncated
        QStringLiteral("<list><Item path=\"%1\" /></list>").arg(block).toUtf8(),
    };
    for (const QByteArray& bytes : cases) {
        WriteBytes(file, bytes);
        Add(block);
        LoadRecentList(*root);
        EXPECT_TRUE(root->files.empty()) << bytes.constData();
    }
}

// On a fresh install nothing else makes the file: the first save does, in the usual format.
TEST_F(RecentListTest, TheFirstSaveCreatesTheFile)
{
    const QString block = Block("a/b.dwg");
    Add(block, U("d"));
    // With no tree, nothing is written and no file is created.
    SaveRecentList(nullptr);  // no tree yet
    EXPECT_FALSE(QFileInfo::exists(file));

    SaveRecentList(root.get());

    EXPECT_EQ(ReadBytes(file), ("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<root>\r<Item path=\"" + block.toUtf8()
                                + "\" des=\"d\" />\r</root>\r"));
    root->files.clear();
    LoadRecentList(*root);
    EXPECT_EQ(Paths(), std::vector<QString>{block});
}

TEST_F(RecentListTest, AddRecentPutsNewBlocksFirstOnce)
{
    // Each call makes a fresh node. AddRecent returns whether it added one.
    const auto block = [](const char* path) { return MakeNode(U("厨房"), U("t"), U(path), kFileKind, U("d")); };
    EXPECT_TRUE(AddRecent(*root, 2, *block("/a.dwg")));
    EXPECT_TRUE(AddRecent(*root, 1, *block("/b.dwg")));
    EXPECT_FALSE(AddRecent(*root, 3, *block("/a.dwg")));       // listed: keeps its place
    EXPECT_FALSE(AddRecent(*root, kRecentTab, *block("/c.dwg")));  // the recently-used tab is shown
    EXPECT_TRUE(AddRecent(*root, 2, *block("/A.dwg")));        // paths compare case-sensitively
    EXPECT_EQ(Paths(), (std::vector<QString>{U("/A.dwg"), U("/b.dwg"), U("/a.dwg")}));
    const LibraryNode& added = *root->files[0];
    // Title and description come from the added node, but the owner title becomes the root's title
    // and the parent becomes the root.
    EXPECT_EQ(added.ownerTitle, kRootTitle);
    EXPECT_EQ(added.title, U("t"));
    EXPECT_EQ(added.description, U("d"));
    EXPECT_EQ(added.parent, root.get());
}

TEST_F(RecentListTest, SearchResultsAreAddedOnlyWhenInTheTree)
{
    auto library = MakeNode(kRootTitle, U("厨房"), root->path + U("/厨房"), kDirKind);
    auto category = MakeNode(U("厨房"), U("橱柜"), library->path + U("/橱柜"), kDirKind);
    const QString inTree = category->path + U("/x.dwg");
    AddChildNode(*category, MakeNode(U("橱柜"), U("x"), inTree, kFileKind), false);
    AddChildNode(*library, std::move(category), false);
    AddChildNode(*root, std::move(library), false);

    // No tree node has this path, so it isn't added.
    EXPECT_FALSE(AddRecentSearchResult(*root, 2, root->path + U("/search/厨房/x.dwg"), U("x")));
    EXPECT_FALSE(AddRecentSearchResult(*root, kRecentTab, inTree, U("x")));
    // The title is used exactly as passed, extension included, and the description is left empty.
    EXPECT_TRUE(AddRecentSearchResult(*root, 2, inTree, U("x.dwg")));
    EXPECT_FALSE(AddRecentSearchResult(*root, 2, inTree, U("x.dwg")));
    EXPECT_EQ(Paths(), std::vector<QString>{inTree});
    EXPECT_EQ(root->files[0]->title, U("x.dwg"));
    EXPECT_TRUE(root->files[0]->description.isEmpty());
}

TEST_F(RecentListTest, CrashedSaveLeavesTheFileWhole)
{
    WriteBytes(file, "");
    // Each version writes 400 paths that carry the version number, so the file content differs
    // from one version to the next.
    test::ExpectCrashedSaveKeepsOldFile(file, [&](int version) {
        root->files.clear();
        for (int i = 0; i < 400; ++i)
            Add(QStringLiteral("/l/%1/%2.dwg").arg(version).arg(i));
        SaveRecentList(root.get());
    });
}

} // namespace
} // namespace blockdock
