/*
 * Tests the tree operations on LibraryNode: adding and removing children, renaming, finding a
 * folder by path, and searching block names. Each child is owned by a unique_ptr in its parent's
 * folders or files list. The fixture keeps raw pointers to the nodes it builds in SetUp, and the
 * comment above it describes the tree. Folder and File each append one child through AddChildNode
 * and return it.
 */
#include "LibraryNode.h"

#include <gtest/gtest.h>

namespace blockdock {
namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Keeps the result order, so the tests can check the order of the search as well as its matches.
std::vector<QString> Titles(const std::vector<LibraryNode*>& nodes)
{
    std::vector<QString> titles;
    for (const LibraryNode* n : nodes)
        titles.push_back(n->title);
    return titles;
}

// root /T with recent entry "Sofa recent"; library 厨房 with categories 橱柜 (Sofa1, table) and
// 餐桌 (sofa2), the category 餐桌 holding a nested folder 旧 (SOFA3).
class TreeFixture : public testing::Test {
protected:
    std::unique_ptr<LibraryNode> root = MakeNode(QString(), kRootTitle, U("/T"), kDirKind);
    LibraryNode* library = nullptr;
    LibraryNode* cabinets = nullptr;
    LibraryNode* tables = nullptr;
    LibraryNode* nested = nullptr;

    // Passing false appends at the end, which is why back() is the node just added.
    LibraryNode* Folder(LibraryNode& parent, const char* title)
    {
        AddChildNode(parent, MakeNode(parent.title, U(title), parent.path + u'/' + U(title), kDirKind), false);
        return parent.folders.back().get();
    }
    LibraryNode* File(LibraryNode& parent, const char* name)
    {
        const QString file = U(name);
        // The title is the name up to its last dot. For a name without one, lastIndexOf gives -1,
        // and left(-1) keeps the whole name.
        AddChildNode(parent, MakeNode(parent.title, file.left(file.lastIndexOf(u'.')), parent.path + u'/' + file, kFileKind), false);
        return parent.files.back().get();
    }

    void SetUp() override
    {
        File(*root, "Sofa recent.dwg");
        library = Folder(*root, "厨房");
        cabinets = Folder(*library, "橱柜");
        File(*cabinets, "Sofa1.dwg");
        File(*cabinets, "table.dwg");
        tables = Folder(*library, "餐桌");
        File(*tables, "sofa2.dwg");
        nested = Folder(*tables, "旧");
        File(*nested, "SOFA3.dwg");
    }
};

TEST_F(TreeFixture, AddChildNodeSortsByKindAndCanPutFirst)
{
    // A null child is refused. Passing true puts the new folder first, and its kind "favourites"
    // still places it among the folders.
    EXPECT_FALSE(AddChildNode(*library, nullptr, true));
    EXPECT_TRUE(AddChildNode(*library, MakeNode(U("厨房"), U("other"), U("/T/厨房/other"), U("favourites")), true));
    EXPECT_TRUE(AddChildNode(*library, MakeNode(U("厨房"), U("loose"), U("/T/厨房/loose.dwg"), kFileKind), false));
    ASSERT_EQ(library->folders.size(), 3u);
    EXPECT_EQ(library->folders[0]->title, U("other"));  // any kind but "file" is a folder
    EXPECT_EQ(library->folders[0]->parent, library);
    ASSERT_EQ(library->files.size(), 1u);
    EXPECT_EQ(library->files[0]->parent, library);
}

TEST_F(TreeFixture, RemoveChildNodeTakesTheFirstOfThatTitleFromItsKindsList)
{
    Folder(*library, "橱柜");  // a second folder of the same title
    const auto probe = MakeNode(QString(), U("橱柜"), U("/elsewhere"), kDirKind);
    // Only the title and the list of its kind are matched, so the probe's other path does not
    // matter. The first of the two equal titles, cabinets, is handed back with its two files; the
    // duplicate stays behind tables.
    std::unique_ptr<LibraryNode> removed = RemoveChildNode(*library, *probe);
    ASSERT_EQ(removed.get(), cabinets);  // handed back, not destroyed
    EXPECT_EQ(removed->files.size(), 2u);
    EXPECT_EQ(library->folders.size(), 2u);
    EXPECT_EQ(library->folders[0].get(), tables);

    const auto asFile = MakeNode(QString(), U("餐桌"), QString(), kFileKind);
    EXPECT_EQ(RemoveChildNode(*library, *asFile), nullptr);  // files are another list
    EXPECT_EQ(RemoveChildNode(*library, *MakeNode(QString(), U("none"), QString(), kDirKind)), nullptr);
}

TEST_F(TreeFixture, RenameNodeChangesTheTreeOnly)
{
    // Renaming a folder rewrites its own path and the paths of its direct files; nested folders
    // keep their old paths, as the next lines check.
    RenameNode(*tables, U("餐 桌.v2"));
    EXPECT_EQ(tables->title, U("餐 桌.v2"));
    EXPECT_EQ(tables->path, U("/T/厨房/餐 桌.v2"));
    EXPECT_EQ(tables->files[0]->path, U("/T/厨房/餐 桌.v2/sofa2.dwg"));  // files follow
    EXPECT_EQ(nested->path, U("/T/厨房/餐桌/旧"));                      // sub-folders do not
    EXPECT_EQ(nested->files[0]->path, U("/T/厨房/餐桌/旧/SOFA3.dwg"));

    LibraryNode& block = *cabinets->files[0];
    // A block keeps its ".dwg" extension: the title "新.名" becomes the path "新.名.dwg".
    RenameNode(block, U("新.名"));
    EXPECT_EQ(block.title, U("新.名"));
    EXPECT_EQ(block.path, U("/T/厨房/橱柜/新.名.dwg"));

    LibraryNode* bare = File(*cabinets, "noext");
    bare->path = U("/T/厨房/橱柜/noext");
    bare->title = U("noext");
    // A file whose path has no extension is not renamed at all; both its title and its path stay
    // as they were.
    RenameNode(*bare, U("x"));
    EXPECT_EQ(bare->path, U("/T/厨房/橱柜/noext"));
    EXPECT_EQ(bare->title, U("noext"));

    // The root refuses a rename and keeps its title and path.
    RenameNode(*root, U("x"));
    EXPECT_EQ(root->title, kRootTitle);
    EXPECT_EQ(root->path, U("/T"));
}

TEST_F(TreeFixture, FindNodeByPathSearchesFoldersDepthFirst)
{
    EXPECT_EQ(FindNodeByPath(*root, U("/T")), root.get());
    EXPECT_EQ(FindNodeByPath(*root, U("/T/厨房/餐桌/旧")), nested);
    EXPECT_EQ(FindNodeByPath(*root, U("/T/厨房/橱柜/Sofa1.dwg")), nullptr);  // files never match
    // Paths compare case-sensitively, and the search only goes down from the node it is given, so
    // from tables a sibling folder is never found.
    EXPECT_EQ(FindNodeByPath(*root, U("/t/厨房")), nullptr);
    EXPECT_EQ(FindNodeByPath(*tables, U("/T/厨房/橱柜")), nullptr);

    // The first match in depth-first order wins.
    LibraryNode* twin = Folder(*root, "dup");
    // twin comes after 厨房 in root's folders, so the depth-first walk reaches nested before it.
    twin->path = nested->path;
    EXPECT_EQ(FindNodeByPath(*root, nested->path), nested);
}

TEST_F(TreeFixture, FindBlocksByNameIgnoresCaseAndTheRecentEntries)
{
    // Matching is by case-insensitive substring. The root's own file, the recent entry, is
    // skipped. Results come in depth-first order, with a folder's files before those of its nested
    // folders.
    EXPECT_EQ(Titles(FindBlocksByName(*root, U("SoFa"))), (std::vector<QString>{U("Sofa1"), U("sofa2"), U("SOFA3")}));
    EXPECT_EQ(Titles(FindBlocksByName(*tables, U("sofa"))), (std::vector<QString>{U("sofa2"), U("SOFA3")}));
    // Started on a block, the search checks only that block itself.
    EXPECT_EQ(Titles(FindBlocksByName(*cabinets->files[1], U("ABL"))), std::vector<QString>{U("table")});
    EXPECT_TRUE(FindBlocksByName(*cabinets->files[1], U("sofa")).empty());
    EXPECT_TRUE(FindBlocksByName(*root, U("沙发")).empty());
    // An empty query matches all four blocks under the library.
    EXPECT_EQ(FindBlocksByName(*library, QString()).size(), 4u);
}

} // namespace
} // namespace blockdock
