/*
 * Tests the file helpers against real temporary folders. WriteFileAtomically must replace a file
 * whole, keep its permission bits, create new files under the process umask without ever changing
 * that umask, and on failure leave old content and no temporary behind. RenamePath must move files
 * and folders within one file system and across to /dev/shm, and must refuse any existing target.
 * DeleteTree must clear trees holding read-only entries, and MakeDirs must create every missing
 * level. Each test owns a TempDir, and cross-file-system cases skip when /dev/shm is unavailable.
 */
#include "AtomicFile.h"
#include "FileOps.h"

#include "../support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace blockdock {
namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// equal to empty content.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE inside this void helper returns only from the helper, so a failed open records a
// fatal failure but the calling test keeps running.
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
    // The old content is longer than "new", so any leftover tail would show in the read-back if
    // the file were overwritten without truncation.
    WriteFile(path, "old content that is longer than the new one");
    ::chmod(QFile::encodeName(path).constData(), 0640);

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The 0640 set before the write must survive the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Hidden entries are listed too, so a dot-named temporary left beside the file would make this
    // list longer than one name.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("RecentlyUse.xml")});
}

// The umask is process-wide: a write must not open it up for files other threads create meanwhile.
TEST(AtomicFile, NewFilesFollowTheUmaskWhichStaysUntouched)
{
    test::TempDir temp;
    // Sets umask 027 for the whole test and keeps the previous mask so it can be restored
    // afterwards.
    const mode_t before = ::umask(027);
    std::atomic<bool> writing{true};
    std::atomic<bool> sawOther{false};
    // The watcher keeps putting 027 back and checks what it replaced; any other value means a
    // write changed the umask, even briefly.
    std::thread watcher([&] {
        while (writing) {
            const mode_t mask = ::umask(027);
            if (mask != 027)
                sawOther = true;
        }
    });
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteFileAtomically(temp.file(QStringLiteral("f%1.xml").arg(i)), "x"));
    writing = false;
    watcher.join();
    ::umask(before);

    EXPECT_FALSE(sawOther);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temp.file(QStringLiteral("f0.xml"))).constData(), &st), 0);
    // f0.xml did not exist before, so 0640 is what the usual 0666 creation mode gives under umask
    // 027.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole)
{
    test::TempDir temp;
    // The parent folder "missing" does not exist, so the write must fail.
    EXPECT_FALSE(WriteFileAtomically(temp.file(QStringLiteral("missing/Show.xml")), "x"));

    // A folder standing where the file should go cannot be replaced; nothing else changes.
    const QString path = temp.file(QStringLiteral("Show.xml"));
    QDir().mkpath(path);
    WriteFile(path + QStringLiteral("/inner"), "kept");
    EXPECT_FALSE(WriteFileAtomically(path, "x"));
    EXPECT_EQ(ReadAll(path + QStringLiteral("/inner")), QByteArray("kept"));
    // An empty file list in the temp folder shows that no temporary was left and no file appeared
    // beside the folder.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(FileOps, RenamePathMovesFilesAndFolders)
{
    test::TempDir temp;
    QDir().mkpath(temp.file(QStringLiteral("库/椅子")));
    WriteFile(temp.file(QStringLiteral("库/椅子/a.dwg")), "dwg");

    // An empty source, an empty target and a source that does not exist each make RenamePath
    // return false.
    EXPECT_FALSE(RenamePath(QString(), temp.file(QStringLiteral("x"))));
    EXPECT_FALSE(RenamePath(temp.file(QStringLiteral("库")), QString()));
    EXPECT_FALSE(RenamePath(temp.file(QStringLiteral("nothing")), temp.file(QStringLiteral("x"))));

    // A folder with non-ASCII names moves as a whole, nested file included, and nothing remains at
    // the old path.
    EXPECT_TRUE(RenamePath(temp.file(QStringLiteral("库")), temp.file(QStringLiteral("库_tempDel"))));
    EXPECT_EQ(ReadAll(temp.file(QStringLiteral("库_tempDel/椅子/a.dwg"))), QByteArray("dwg"));
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("库"))));
}

TEST(FileOps, RenamePathAcrossFileSystemsCopiesThenDeletes)
{
    const QString shm = QStringLiteral("/dev/shm");
    // /dev/shm is used as the second file system, and the test is skipped when that folder is
    // absent.
    if (!QFileInfo(shm).isDir())
        GTEST_SKIP() << "no second file system at /dev/shm";
    test::TempDir temp;
    QTemporaryDir other(shm + QStringLiteral("/blockdock-test-XXXXXX"));
    QDir().mkpath(temp.file(QStringLiteral("lib/sub")));
    WriteFile(temp.file(QStringLiteral("lib/sub/b.dwg")), "b");
    EXPECT_TRUE(RenamePath(temp.file(QStringLiteral("lib")), other.filePath(QStringLiteral("lib"))));
    EXPECT_EQ(ReadAll(other.filePath(QStringLiteral("lib/sub/b.dwg"))), QByteArray("b"));
    EXPECT_FALSE(QFileInfo::exists(temp.file(QStringLiteral("lib"))));
    // Only "lib" may remain in the other folder, so no partial copy or temporary is left behind.
    EXPECT_EQ(QDir(other.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("lib")});
}

// The favourites operations and the install's commit rely on it: an existing target, file or
// folder, empty or not, on this file system or another, is never replaced or merged into.
TEST(FileOps, RenamePathNeverReplacesItsTarget)
{
    test::TempDir temp;
    // isValid is false when the folder could not be created under /dev/shm, which skips the test.
    QTemporaryDir other(QStringLiteral("/dev/shm/blockdock-test-XXXXXX"));
    if (!other.isValid())
        GTEST_SKIP() << "no second file system at /dev/shm";
    struct Case {
        const char* why;
        bool sourceIsFolder;
        bool targetIsFolder;
        bool targetEmpty;
        QString targetBase;
    };
    // Each case pairs a source kind with an existing target: file or folder, empty or filled, on
    // this file system or on /dev/shm.
    const Case cases[] = {
        {"file onto file", false, false, false, temp.path()},
        {"folder onto empty folder", true, true, true, temp.path()},
        {"folder onto folder", true, true, false, temp.path()},
        {"file onto folder", false, true, false, temp.path()},
        {"folder onto file, other file system", true, false, false, other.path()},
        {"folder onto empty folder, other file system", true, true, true, other.path()},
    };
    for (const Case& c : cases) {
        // Labels any failure in the loop with the case's description.
        SCOPED_TRACE(c.why);
        const QString from = temp.file(QStringLiteral("from"));
        const QString to = c.targetBase + QStringLiteral("/to");
        if (c.sourceIsFolder) {
            QDir().mkpath(from);
            WriteFile(from + QStringLiteral("/a.dwg"), "source");
        } else {
            WriteFile(from, "source");
        }
        if (c.targetIsFolder) {
            QDir().mkpath(to);
            if (!c.targetEmpty)
                WriteFile(to + QStringLiteral("/b.dwg"), "target");
        } else {
            WriteFile(to, "target");
        }

        EXPECT_FALSE(RenamePath(from, to));

        // The source must be untouched after the refused rename.
        EXPECT_EQ(ReadAll(c.sourceIsFolder ? from + QStringLiteral("/a.dwg") : from), QByteArray("source"));
        EXPECT_EQ(QFileInfo(to).isDir(), c.targetIsFolder);
        if (!c.targetIsFolder || !c.targetEmpty) {
            EXPECT_EQ(ReadAll(c.targetIsFolder ? to + QStringLiteral("/b.dwg") : to), QByteArray("target"));
        }
        if (c.targetIsFolder) {
            EXPECT_EQ(QDir(to).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), c.targetEmpty ? 0 : 1);
        }
        // Any entry containing ".to" in the target's folder would be a copy left behind by a
        // cross-file-system attempt.
        EXPECT_EQ(QDir(c.targetBase).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).filter(QStringLiteral(".to")),
                  QStringList()) << "no copy left behind";
        // Removing both paths lets the next case build its source and target from nothing.
        RemovePath(from);
        RemovePath(to);
    }
}

TEST(FileOps, DeleteTreeRemovesReadOnlyEntriesAndIgnoresErrors)
{
    test::TempDir temp;
    const QString root = temp.file(QStringLiteral("search"));
    QDir().mkpath(root + QStringLiteral("/class/sub"));
    WriteFile(root + QStringLiteral("/class/sub/locked.dwg"), "x");
    ::chmod(QFile::encodeName(root + QStringLiteral("/class/sub/locked.dwg")).constData(), 0444);
    ::chmod(QFile::encodeName(root + QStringLiteral("/class/sub")).constData(), 0500);

    // "sub" is 0500, so entries inside it cannot be removed while that mode stands, and locked.dwg
    // is 0444; DeleteTree must still remove the whole tree.
    DeleteTree(root);
    EXPECT_FALSE(QFileInfo::exists(root));
    // A second call on a path that is gone and a call with an empty path return quietly, and the
    // parent folder stays.
    DeleteTree(root);  // already gone
    DeleteTree(QString());
    EXPECT_TRUE(QFileInfo::exists(temp.path()));
}

TEST(FileOps, MakeDirsCreatesEveryMissingLevel)
{
    test::TempDir temp;
    EXPECT_TRUE(MakeDirs(temp.file(QStringLiteral("a/b/c"))));
    EXPECT_TRUE(QFileInfo(temp.file(QStringLiteral("a/b/c"))).isDir());
    // Calling again on folders that already exist still reports success.
    EXPECT_TRUE(MakeDirs(temp.file(QStringLiteral("a/b/c"))));
    WriteFile(temp.file(QStringLiteral("file")), "x");
    // A regular file standing where a folder level should be makes MakeDirs fail.
    EXPECT_FALSE(MakeDirs(temp.file(QStringLiteral("file/below"))));
    EXPECT_FALSE(MakeDirs(QString()));
}

} // namespace
} // namespace blockdock
