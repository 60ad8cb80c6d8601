#include "AtomicFile.h"
#include "FileOps.h"

#include "../support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace blockdock {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(AtomicFile, ReplacesTheWholeFileKeepingItsModeAndLeavesNoTemporary)
{
    test::TempDir temp;
    const QString path = temp.file(QStringLiteral("RecentlyUse.xml"));
    WriteFile(path, "old content that is longer than the new one");
    ::chmod(QFile::encodeName(path).constData(), 0640);

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("RecentlyUse.xml")});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole)
{
    test::TempDir temp;
    EXPECT_FALSE(WriteFileAtomically(temp.file(QStringLiteral("missing/Show.xml")), "x"));

    // A folder standing where the file should go cannot be replaced; nothing else changes.
    const QString path = temp.file(QStringLiteral("Show.xml"));
    QDir().mkpath(path);
    WriteFile(path + QStringLiteral("/inner"), "kept");
    EXPECT_FALSE(WriteFileAtomically(path, "x"));
    EXPECT_EQ(ReadAll(path + QStringLiteral("/inner")), QByteArray("kept"));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(FileOps, RenamePathMovesFilesAndFolders)
{
    test::TempDir temp;
    QDir().mkpath(temp.file(QStringLiteral("库/椅子")));
    WriteFile(temp.file(QStringLiteral("库/椅子/a.dwg")), "dwg");

    EXPECT_FALSE(RenamePath(QString(), temp.file(QStringLiteral("x"))));
    EXPECT_FALSE(RenamePath(temp.file(QStringLiteral("库")), QString()));
    EXPECT_FALSE(RenamePath(temp.file(QStringLiteral("nothing")), temp.file(QStringLiteral("x"))));

    EXPECT_TRUE(RenamePath(temp.file(QStringLiteral("库")), temp.file(QStringLiteral("库_tempDel"))));
    EXPECT_EQ(ReadAll(temp.file(QStringLiteral("库_tempDel/椅子/a.dwg"))), QByteArray("dwg"));
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("库"))));
}

TEST(FileOps, RenamePathAcrossFileSystemsCopiesThenDeletes)
{
    const QString shm = QStringLiteral("/dev/shm");
    if (!QFileInfo(shm).isDir())
        GTEST_SKIP() << "no second file system at /dev/shm";
    test::TempDir temp;
    QTemporaryDir other(shm + QStringLiteral("/blockdock-test-XXXXXX"));
    QDir().mkpath(temp.file(QStringLiteral("lib/sub")));
    WriteFile(temp.file(QStringLiteral("lib/sub/b.dwg")), "b");
    EXPECT_TRUE(RenamePath(temp.file(QStringLiteral("lib")), other.filePath(QStringLiteral("lib"))));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("lib/sub/b.dwg"))), QByteArray("b"));
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("lib"))));
}

TEST(FileOps, DeleteTreeRemovesReadOnlyEntriesAndIgnoresErrors)
{
    test::TempDir temp;
    const QString root = temp.file(QStringLiteral("search"));
    QDir().mkpath(root + QStringLiteral("/class/sub"));
    WriteFile(root + QStringLiteral("/class/sub/locked.dwg"), "x");
    ::chmod(QFile::encodeName(root + QStringLiteral("/class/sub/locked.dwg")).constData(), 0444);
    ::chmod(QFile::encodeName(root + QStringLiteral("/class/sub")).constData(), 0500);

    DeleteTree(root);
    EXPECT_FALSE(QFileInfo::exists(root));
    DeleteTree(root);  // already gone
    DeleteTree(QString());
    EXPECT_TRUE(QFileInfo::exists(temp.path()));
}

TEST(FileOps, MakeDirsCreatesEveryMissingLevel)
{
    test::TempDir temp;
    EXPECT_TRUE(MakeDirs(temp.file(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(temp.file(QStringLiteral("a/b/c"))).isDir());
    EXPECT_TRUE(MakeDirs(temp.file(QStringLiteral("a/b/c"))));
    WriteFile(temp.file(QStringLiteral("file")), "x");
    EXPECT_FALSE(MakeDirs(temp.file(QStringLiteral("file/below"))));
    EXPECT_FALSE(MakeDirs(QString()));
}

} // namespace
} // namespace blockdock
