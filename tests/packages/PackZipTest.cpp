// PackZip: the entry names the server reads, their encoding, a round trip through ExtractZip, and
// what it does with links, missing folders and a failed write.

#include "ExtractZip.h"
#include "PackZip.h"
#include "../support/TempDir.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

class PackZipTest : public ::testing::Test {
protected:
    // Makes the parent folders first, so a nested relative path can be written in one call.
    void file(const QString& relative, const QByteArray& bytes)
    {
        const QString path = root_ + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        WriteBytes(path, bytes);
    }
    // Returns the raw stored names in archive order, with no decoding, so a test can check both
    // the bytes of the encoding and the order of the entries.
    std::vector<QByteArray> names(const QString& zip) const
    {
        std::vector<QByteArray> listed;
        for (const ListedEntry& entry : ListZip(zip))
            listed.push_back(entry.name);
        return listed;
    }

    // Declared before root_ because members are initialised in declaration order, and root_ reads
    // temp_.path() when it is set up.
    TempDir temp_;
    QString root_ = temp_.path();
};

TEST_F(PackZipTest, NamesItemsUnderTheFolderNameWithDoubleSlashes)
{
    file(u"Fav/Doors/D1.dwg"_s, "door");
    file(u"Fav/x.dwg"_s, "x");

    EXPECT_TRUE(PackZip(root_ + u"/Fav"_s, root_ + u"/Fav.zip"_s));

    // Names are checked after a plain byte sort first, which ignores order; the order itself is
    // checked separately just after.
    const std::vector<QByteArray> listed = names(root_ + u"/Fav.zip"_s);
    std::vector<QByteArray> sorted = listed;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<QByteArray>{"Fav//Doors/", "Fav//Doors//D1.dwg", "Fav//x.dwg"}));
    // Gives the position of a name in archive order; a name that is missing gets listed.size(),
    // which makes the comparison after it fail.
    const auto at = [&](const char* name) { return std::find(listed.begin(), listed.end(), name) - listed.begin(); };
    EXPECT_LT(at("Fav//Doors/"), at("Fav//Doors//D1.dwg")) << "a folder's entry comes before its contents";
    // Folder entries are expected to carry empty content.
    for (const ListedEntry& entry : ListZip(root_ + u"/Fav.zip"_s))
        EXPECT_EQ(entry.content, entry.name == "Fav//x.dwg" ? "x" : entry.name == "Fav//Doors//D1.dwg" ? "door" : "");
}

TEST_F(PackZipTest, WritesGbkNamesAndFlaggedUtf8WhereGbkFallsShort)
{
    // The couch character lies outside the Basic Multilingual Plane, which GBK cannot encode, so
    // this name has to fall back to UTF-8.
    const QString couch = QString::fromUcs4(U"\U0001F6CB") + u".dwg"_s;
    file(u"收藏/沙发.dwg"_s, "sofa");
    file(u"收藏/"_s + couch, "couch");

    EXPECT_TRUE(PackZip(root_ + u"/收藏"_s, root_ + u"/f.zip"_s));

    std::vector<ListedEntry> listed = ListZip(root_ + u"/f.zip"_s);
    // Sorting by the flag puts the unflagged GBK entry first (false before true), so the indices
    // below hold whatever order PackZip wrote. Only two entries exist because the packed folder
    // itself gets none.
    std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.utf8Flag < b.utf8Flag; });
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, QByteArray("\xca\xd5\xb2\xd8//\xc9\xb3\xb7\xa2.dwg"));
    EXPECT_FALSE(listed[0].utf8Flag);
    // The whole flagged name is UTF-8, including the Chinese folder part, not only the character
    // GBK lacks.
    EXPECT_EQ(listed[1].name, (u"收藏//"_s + couch).toUtf8());
    EXPECT_TRUE(listed[1].utf8Flag);
}

TEST_F(PackZipTest, RoundTripsThroughExtractZip)
{
    QByteArray large;
    for (int i = 0; i < 30000; ++i)
        large += QByteArray::number(i * 7919) + ',';  // several packing buffers' worth
    file(u"Fav/a/b/large.dwg"_s, large);
    file(u"Fav/empty.dwg"_s, {});
    // An empty folder can only come back if it gets an entry of its own.
    QDir(root_).mkpath(u"Fav/nothing here"_s);
    // An older file already sits at the output path; the archive must replace it, or the
    // extraction below would not open cleanly and complete.
    WriteBytes(root_ + u"/out.zip"_s, "an older archive that must go");

    ASSERT_TRUE(PackZip(root_ + u"/Fav"_s, root_ + u"/out.zip"_s));
    const ExtractResult result = ExtractZip(root_ + u"/out.zip"_s, root_ + u"/back"_s, nullptr);

    EXPECT_TRUE(result.opened && result.complete);
    EXPECT_EQ(ReadBytes(root_ + u"/back/Fav/a/b/large.dwg"_s), large);
    EXPECT_TRUE(QFileInfo(root_ + u"/back/Fav/empty.dwg"_s).isFile());
    EXPECT_TRUE(QFileInfo(root_ + u"/back/Fav/nothing here"_s).isDir());
}

// Helpers deflate files ahead of the writer; the archive must be the one a single thread writes,
// byte for byte, including a file too large to deflate into memory.
TEST_F(PackZipTest, ManyThreadsPackWhatOneThreadPacks)
{
    // A fixed seed, so every run packs the same tree and the same huge file.
    QRandomGenerator random(11);
    for (int i = 0; i < 150; ++i) {
        // Each file is between 0 and 29999 bytes long.
        QByteArray bytes(random.bounded(30000), Qt::Uninitialized);
        for (char& c : bytes)
            c = static_cast<char>(random.bounded(16));  // compressible, as drawings are
        // i % 6 spreads the files over six folders named 0 to 5; for example, b149 lands in folder
        // 5, since 149 % 6 is 5.
        file(u"Fav/%1/b%2.dwg"_s.arg(i % 6).arg(i), bytes);
    }
    QByteArray huge;
    // Grows the file to at least 5 MiB (5 << 20 bytes).
    while (huge.size() < (5 << 20))
        huge += QByteArray::number(random.generate()) + ' ';
    file(u"Fav/3/huge.dwg"_s, huge);
    file(u"Fav/empty.dwg"_s, {});

    // The single-thread archive is the reference that every other thread count is compared
    // against.
    ASSERT_TRUE(PackZip(root_ + u"/Fav"_s, root_ + u"/one.zip"_s, 1));
    const QByteArray one = ReadBytes(root_ + u"/one.zip"_s);
    for (const unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(threads);
        const QString zip = root_ + u"/packed%1.zip"_s.arg(threads);
        ASSERT_TRUE(PackZip(root_ + u"/Fav"_s, zip, threads));
        // The comparison is on the raw bytes of the whole archive, so any difference in order,
        // offsets or deflate output fails it.
        EXPECT_TRUE(ReadBytes(zip) == one) << "the archive differs from the one of one thread";
    }
    ASSERT_TRUE(ExtractZip(root_ + u"/packed8.zip"_s, root_ + u"/back"_s, nullptr).complete);
    EXPECT_EQ(ReadBytes(root_ + u"/back/Fav/3/huge.dwg"_s), huge);
    EXPECT_EQ(ReadBytes(root_ + u"/back/Fav/5/b149.dwg"_s), ReadBytes(root_ + u"/Fav/5/b149.dwg"_s));
    // Six folder entries, the 150 generated files, huge.dwg and empty.dwg.
    EXPECT_EQ(ListZip(root_ + u"/packed8.zip"_s).size(), 6u + 150u + 2u);
}

// 682 of the level-one GB2312 characters are valid UTF-8 too when written in GBK, 墙, 模 and 平
// among them; "€" has no GBK form and travels as flagged UTF-8.
TEST_F(PackZipTest, ChineseNamesRoundTripThroughExtractZip)
{
    // Each file holds its own name as UTF-8, so a name that decodes wrongly would also show up as
    // wrong content.
    const QStringList names{u"墙/模/平.dwg"_s, u"厨房/€ 水槽.dwg"_s, u"餐桌.dwg"_s};
    for (const QString& name : names)
        file(u"Lib/"_s + name, name.toUtf8());

    ASSERT_TRUE(PackZip(root_ + u"/Lib"_s, root_ + u"/out.zip"_s));
    ASSERT_TRUE(ExtractZip(root_ + u"/out.zip"_s, root_ + u"/back"_s, nullptr).complete);

    for (const QString& name : names)
        EXPECT_EQ(ReadBytes(root_ + u"/back/Lib/"_s + name), name.toUtf8()) << name.toStdString();
}

TEST_F(PackZipTest, LeavesOutLinksAndSpecialFilesSoItEnds)
{
    file(u"Fav/x.dwg"_s, "x");
    // The link points back up to the root, so following it would recurse without end. Reading the
    // FIFO would block until some writer opened it.
    ASSERT_EQ(::symlink("..", QFile::encodeName(root_ + u"/Fav/loop"_s).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(root_ + u"/Fav/pipe"_s).constData(), 0600), 0);

    EXPECT_TRUE(PackZip(root_ + u"/Fav"_s, root_ + u"/f.zip"_s));

    // Only the regular file remains; the link and the FIFO get no entries at all, not even empty
    // ones.
    EXPECT_EQ(names(root_ + u"/f.zip"_s), (std::vector<QByteArray>{"Fav//x.dwg"}));
}

TEST_F(PackZipTest, FailsWithoutAFolderOrAPlaceToWrite)
{
    EXPECT_FALSE(PackZip(root_ + u"/missing"_s, root_ + u"/m.zip"_s));
    file(u"Fav/x.dwg"_s, "x");
    // The destination's parent folders do not exist.
    EXPECT_FALSE(PackZip(root_ + u"/Fav"_s, root_ + u"/no/such/folder/f.zip"_s));
    // PackZip does not create the missing parent folders of the destination.
    EXPECT_FALSE(QFileInfo::exists(root_ + u"/no"_s));
}

// A full disk, as a child process with a file size limit: no half-written archive is left.
TEST_F(PackZipTest, AFailedWriteLeavesNoArchive)
{
    // 1 MiB of random bytes cannot deflate below the child's 64 KiB file size limit.
    QByteArray incompressible(1 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : incompressible)
        c = static_cast<char>(random.bounded(256));
    file(u"Fav/big.dwg"_s, incompressible);
    // The size limit is set only in a forked child, so the test process itself is never limited.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // process, so PackZip itself sees the failure.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Exit code 0 means PackZip returned false. _exit leaves the child without running the
        // test framework's exit handlers.
        _exit(PackZip(root_ + u"/Fav"_s, root_ + u"/f.zip"_s) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "PackZip reports the failed write";
    EXPECT_FALSE(QFileInfo::exists(root_ + u"/f.zip"_s));
}

} // namespace
} // namespace blockdock::test
