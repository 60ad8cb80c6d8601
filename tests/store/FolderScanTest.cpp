/*
 * Tests the folder helpers: ListFolder, which sorts a folder's entries into sub-folders or .dwg
 * blocks; FolderHasFiles and IsExistingFolder; RemoveFolderTree; and SortPaths, which orders by
 * the pinyin collator. Each fixture test builds a tree under a temporary "lib" folder with Make.
 * Raw POSIX calls add the symlinks, pipes, undecodable names and permission changes that Qt alone
 * would not create.
 */
#include "Collation.h"
#include "FolderScan.h"

#include "StoreFiles.h"
#include "../support/TempDir.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace blockdock {
namespace {

using test::WriteBytes;

// Turns UTF-8 literals into QString, so Chinese names can be written directly in the source.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Sorts a copy, so only the set of listed paths is compared and not the order ListFolder returns
// them in.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

class FolderScanTest : public testing::Test {
protected:
    test::TempDir temp;
    QString dir = temp.file(QStringLiteral("lib"));

    // A trailing slash creates a folder; anything else becomes a one-byte file. The slash is
    // dropped from the returned path, so it matches what ListFolder reports.
    QString Make(const char* relative)
    {
        const QString path = dir + u'/' + U(relative);
        if (path.endsWith(u'/'))
            QDir().mkpath(path.chopped(1));
        else
            WriteBytes(path, "x");
        return path.endsWith(u'/') ? path.chopped(1) : path;
    }
};

TEST_F(FolderScanTest, ListFolderSplitsFoldersAndDwgFiles)
{
    // Names with dots, a folder called "f.dwg" and a hidden folder all count as folders. The
    // extension matches in any case, and ".dwg" alone is a block. "readme.dwg.txt", "dwg" and
    // "x.dwgx" appear in neither list.
    const QString folders[] = {Make("厨房/"), Make("release 1.2/"), Make("f.dwg/"), Make(".hidden/")};
    const QString blocks[] = {Make("Part.DWG"), Make("a.b.dwg"), Make("x.Dwg"), Make(".dwg")};
    Make("readme.dwg.txt");
    Make("dwg");
    Make("x.dwgx");
    // A link to a folder is listed as a folder, and a link to a block as a block. The link to the
    // pipe and the dangling link appear in neither list.
    ASSERT_EQ(::symlink(QFile::encodeName(dir + U("/厨房")).constData(), QFile::encodeName(dir + U("/link")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(blocks[0]).constData(), QFile::encodeName(dir + U("/linked.dwg")).constData()), 0);
    // Special files are no blocks, whatever their name: reading a pipe would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + U("/pipe.dwg")).constData(), 0600), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir + U("/pipe.dwg")).constData(), QFile::encodeName(dir + U("/to-pipe.dwg")).constData()), 0);
    ASSERT_EQ(::symlink("missing.dwg", QFile::encodeName(dir + U("/dangling.dwg")).constData()), 0);

    EXPECT_EQ(Sorted(ListFolder(dir, true)), Sorted(QStringList(std::begin(folders), std::end(folders)) << dir + U("/link")));
    EXPECT_EQ(Sorted(ListFolder(dir, false)), Sorted(QStringList(std::begin(blocks), std::end(blocks)) << dir + U("/linked.dwg")));
}

TEST_F(FolderScanTest, NameThatIsNotUtf8SpoilsNoOtherName)
{
    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << Make(QStringLiteral("名%1/").arg(i).toUtf8().constData());
    const QByteArray cut = QFile::encodeName(dir) + "/cut\xE5";  // ends inside a character
    ASSERT_EQ(::mkdir(cut.constData(), 0700), 0);
    // Listed before the undecodable folder is removed. Nine entries are expected, so that name is
    // still reported, while the other eight come back unchanged.
    QStringList listed = ListFolder(dir, true);
    ::rmdir(cut.constData());  // a name the temporary folder's cleanup cannot spell
    EXPECT_EQ(listed.size(), 9);
    listed.removeIf([](const QString& p) { return p.contains(u"cut"); });
    EXPECT_EQ(Sorted(listed), Sorted(expected));
}

TEST_F(FolderScanTest, UnreadableFoldersGiveEmptyLists)
{
    EXPECT_TRUE(ListFolder(temp.file(QStringLiteral("missing")), true).isEmpty());
    // A file given as the folder yields an empty list instead of an error.
    EXPECT_TRUE(ListFolder(Make("file.dwg"), false).isEmpty());
    // Mode 0 does not stop root, so the locked case runs only for other users. The mode is
    // restored afterwards so the temporary folder can still be deleted.
    if (::geteuid() != 0) {
        Make("locked/a.dwg");
        ::chmod(QFile::encodeName(dir + U("/locked")).constData(), 0);
        EXPECT_TRUE(ListFolder(dir + U("/locked"), false).isEmpty());
        ::chmod(QFile::encodeName(dir + U("/locked")).constData(), 0700);
    }
}

TEST(SortPaths, OrdersByPinyinLikePairwiseComparison)
{
    QStringList chinese{U("/l/钢琴.dwg"), U("/l/餐桌.dwg"), U("/l/椅子.dwg")};
    SortPaths(chinese);
    EXPECT_EQ(chinese, (QStringList{U("/l/餐桌.dwg"), U("/l/钢琴.dwg"), U("/l/椅子.dwg")}));

    QStringList mixed;
    for (const char* name : {"b", "B", "a10", "a2", "Z", "_x", "1", "沙发", "沙", "安", "é", "e", "f", "A-1", "a 1", "钢琴2", "钢琴10"})
        mixed << U("/lib/") + U(name) + U(".dwg");
    QStringList sorted = mixed;
    SortPaths(sorted);
    // The mixed list is checked only for being sorted under the same collator and for keeping
    // every entry, plus one fixed pair, not for an exact order.
    const PinyinCollator collator;
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; }));
    EXPECT_EQ(Sorted(sorted), Sorted(mixed));
    EXPECT_LT(sorted.indexOf(U("/lib/安.dwg")), sorted.indexOf(U("/lib/沙.dwg")));

    // Paths of different folders sort by the whole path.
    QStringList folders{U("/y/a.dwg"), U("/x/b.dwg"), U("/x/a/c.dwg")};
    SortPaths(folders);
    // "/x/a/c.dwg" comes before "/x/b.dwg": the whole path is compared, without grouping by folder
    // depth.
    EXPECT_EQ(folders, (QStringList{U("/x/a/c.dwg"), U("/x/b.dwg"), U("/y/a.dwg")}));
}

TEST_F(FolderScanTest, FolderHasFilesLooksAllTheWayDown)
{
    // A chain of empty folders does not count as having files; only the file made four levels down
    // does.
    Make("a/b/c/");
    EXPECT_FALSE(FolderHasFiles(dir));
    Make("a/b/c/d/any.txt");
    EXPECT_TRUE(FolderHasFiles(dir));
    EXPECT_FALSE(FolderHasFiles(temp.file(QStringLiteral("missing"))));
    EXPECT_TRUE(IsExistingFolder(dir + U("/a/b")));
    EXPECT_FALSE(IsExistingFolder(dir + U("/a/b/c/d/any.txt")));
    EXPECT_FALSE(IsExistingFolder(temp.file(QStringLiteral("missing"))));
}

TEST_F(FolderScanTest, RemoveFolderTreeLeavesReadOnlyFilesAndNeverFollowsLinks)
{
    const QString outside = temp.file(QStringLiteral("outside"));
    WriteBytes(outside + U("/keep.dwg"), "x");
    Make("a/b/c.dwg");
    Make("a/d/");
    const QString locked = Make("ro/sub/locked.dwg");
    ::chmod(QFile::encodeName(locked).constData(), 0444);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(dir + U("/a/link")).constData()), 0);

    // The first pass keeps the read-only file and so its own folders, removes "a" entirely, and
    // deletes the link without entering "outside".
    RemoveFolderTree(dir);
    EXPECT_TRUE(QFileInfo::exists(locked));
    EXPECT_FALSE(QFileInfo::exists(dir + U("/a")));
    EXPECT_TRUE(QFileInfo::exists(outside + U("/keep.dwg")));

    ::chmod(QFile::encodeName(locked).constData(), 0644);
    // With write permission back, the second pass removes the whole tree, the root folder
    // included.
    RemoveFolderTree(dir);
    EXPECT_FALSE(QFileInfo::exists(dir));
}

} // namespace
} // namespace blockdock
