// ExtractZip against archives written here: the package layout, names, times and progress; hostile
// and damaged archives; the most entries a plain archive holds; a write that fails for want of space.

#include "ExtractZip.h"
#include "ManualMessagePump.h"
#include "../support/TempDir.h"
#include "ZipFixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <numeric>
#include <string>
#include <tuple>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

// The bytes depend only on the seed, so archives and outputs repeat from run to run. Random bytes
// also barely compress, which keeps entries large.
QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// Every file and folder under root, relative, sorted.
QStringList Tree(const QString& root)
{
    // Hidden and system entries are listed too, so nothing an extraction writes escapes the
    // comparison. Sorting removes any dependence on directory order.
    QStringList items;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        items.append(QDir(root).relativeFilePath(it.next()));
    items.sort();
    return items;
}

// The fixture keeps the percentage (lParam) of every UM_DOWNLOAD_PROGRESS message with wParam 100.
class ExtractZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pump_.setHandler([this](const Message& message) {
            if (message.id == UM_DOWNLOAD_PROGRESS && message.wParam == 100)
                progress_.push_back(message.lParam);
            return std::int64_t{0};
        });
    }

    // A threads value of 0 goes to ExtractZip unchanged. Draining afterwards delivers the progress
    // messages posted during extraction before a test reads progress_.
    ExtractResult extract(const QString& zip, const QString& dest, unsigned threads = 0)
    {
        const ExtractResult result = ExtractZip(zip, dest, &pump_, threads);
        pump_.drain();
        return result;
    }

    TempDir temp_;
    QString root_ = temp_.path();
    ManualMessagePump pump_;
    std::vector<std::int64_t> progress_;
};

TEST_F(ExtractZipTest, UnpacksAPackageIntoTheRootWithTimesProgressAndDiagnostics)
{
    WriteZip(root_ + u"/Kitchen.zip"_s, {{"Kitchen/", {}}, {"Kitchen/Sink.dwg", "dwg bytes"}, {"Kitchen/Sink.png", "png"}});

    testing::internal::CaptureStdout();
    // Three entries give two progress reports, 0 and 33. Elsewhere, a single entry gives none and
    // 65535 entries give each of 0 to 99 once.
    const ExtractResult result = extract(root_ + u"/Kitchen.zip"_s, root_, 1);  // lines in archive order
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(Tree(root_), (QStringList{u"Kitchen"_s, u"Kitchen.zip"_s, u"Kitchen/Sink.dwg"_s, u"Kitchen/Sink.png"_s}));
    EXPECT_EQ(ReadBytes(root_ + u"/Kitchen/Sink.dwg"_s), "dwg bytes");
    // The archive's time is local time.
    const QDateTime stamped(QDate(2021, 3, 4), QTime(5, 6, 8));
    EXPECT_EQ(QFileInfo(root_ + u"/Kitchen/Sink.dwg"_s).lastModified(), stamped);
    EXPECT_EQ(QFileInfo(root_ + u"/Kitchen/Sink.png"_s).lastModified(), stamped);
    EXPECT_EQ(progress_, (std::vector<std::int64_t>{0, 33}));
    EXPECT_EQ(output, "creating directory: Kitchen/\n extracting: Kitchen/Sink.dwg\n extracting: Kitchen/Sink.png\n");
}

TEST_F(ExtractZipTest, FindsTheArchiveWithoutItsExtensionAndMakesTheDestination)
{
    WriteZip(root_ + u"/Kitchen.zip"_s, {{"Kitchen/Sink.dwg", "sink"}});
    const QString dest = root_ + u"/a/b"_s;

    // The path has no .zip, yet Kitchen.zip is found, and the missing destination a/b is created.
    const ExtractResult result = extract(root_ + u"/Kitchen"_s, dest);

    EXPECT_TRUE(result.opened && result.complete);
    EXPECT_EQ(ReadBytes(dest + u"/Kitchen/Sink.dwg"_s), "sink");
    EXPECT_TRUE(progress_.empty()) << "a single entry reports no progress";
}

TEST_F(ExtractZipTest, CreatesFoldersThatHaveNoEntryAndReplacesFiles)
{
    // Backslashes and doubled slashes both become folder separators: a\d\e.dwg lands at a/d/e.dwg
    // and x//y//z.dwg at x/y/z.dwg. The longer existing c.dwg must end up holding exactly "new".
    WriteZip(root_ + u"/p.zip"_s, {{"a/b/c.dwg", "new"}, {"a\\d\\e.dwg", "windows"}, {"x//y//z.dwg", "packed"}});
    QDir(root_).mkpath(u"dest/a/b"_s);
    WriteBytes(root_ + u"/dest/a/b/c.dwg"_s, "an older, longer content");

    const ExtractResult result = extract(root_ + u"/p.zip"_s, root_ + u"/dest"_s);

    EXPECT_TRUE(result.opened && result.complete);
    EXPECT_EQ(ReadBytes(root_ + u"/dest/a/b/c.dwg"_s), "new");
    EXPECT_EQ(ReadBytes(root_ + u"/dest/a/d/e.dwg"_s), "windows");
    EXPECT_EQ(ReadBytes(root_ + u"/dest/x/y/z.dwg"_s), "packed");
}

// The decoder's table is ZipEntryNameTest's; here the names and extra fields reach it.
TEST_F(ExtractZipTest, NamesLandUnderTheirDecodedNames)
{
    // The raw name is plain ASCII, while the Unicode path extra field carries the name that must
    // be used.
    ZipEntry unicodePath("chair.dwg", "unicode");
    unicodePath.extraField = UnicodePathField(u"椅子.dwg"_s, "chair.dwg");
    // Names arrive in three ways: raw bytes without the UTF-8 flag, UTF-8 with the flag set, and a
    // Unicode path extra field.
    WriteZip(root_ + u"/p.zip"_s, {
                                      {QByteArray("\xc7\xbd/\xc4\xa3/\xc6\xbd.dwg"), "gbk"},  // 墙/模/平.dwg
                                      {u"沙发/flagged.dwg"_s.toUtf8(), "flagged", ZipEntry::Utf8Flag},
                                      unicodePath,
                                  });

    EXPECT_TRUE(extract(root_ + u"/p.zip"_s, root_ + u"/dest"_s).complete);

    // A folder appears for every level of each decoded name.
    EXPECT_EQ(Tree(root_ + u"/dest"_s), (QStringList{u"墙"_s, u"墙/模"_s, u"墙/模/平.dwg"_s, u"椅子.dwg"_s, u"沙发"_s,
                                                     u"沙发/flagged.dwg"_s}));
}

// Archives made here by the tools Linux users pack with. Info-ZIP, and libarchive outside a UTF-8
// locale, write UTF-8 names without the flag; libarchive can write GBK names too.
TEST_F(ExtractZipTest, NamesOfArchivesMadeOnLinuxLandAsTheirMakersWroteThem)
{
    struct Case {
        const char* why;
        QString program;
        QStringList arguments;
        const char* locale;
        bool flagged;  // what the tool writes: checked, so the row keeps meaning what it says
    };
    const Case cases[] = {
        {"zip -r", u"zip"_s, {u"-r"_s, u"-q"_s}, "C.UTF-8", false},
        {"bsdtar in a UTF-8 locale", u"bsdtar"_s, {u"-a"_s, u"-cf"_s}, "C.UTF-8", true},
        {"bsdtar in the C locale", u"bsdtar"_s, {u"-a"_s, u"-cf"_s}, "C", false},
        {"bsdtar writing GBK", u"bsdtar"_s, {u"--format=zip"_s, u"--options=zip:hdrcharset=GBK"_s, u"-cf"_s}, "C.UTF-8", false},
    };
    // A folder name containing ".." inside a component, which is not a parent reference and must
    // extract as written.
    QDir(root_).mkpath(u"source/客厅/01..沙发"_s);
    WriteBytes(root_ + u"/source/客厅/01..沙发/沙发.dwg"_s, "sofa");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A missing tool is recorded as a failure, not a skip, so a row is never dropped silently.
        if (QStandardPaths::findExecutable(c.program).isEmpty()) {
            ADD_FAILURE() << c.program.toStdString() << " is missing: scripts/install-deps.sh installs it";
            continue;
        }
        const QString zip = root_ + u"/made.zip"_s;
        const QString dest = root_ + u"/dest"_s;
        QFile::remove(zip);
        QDir(dest).removeRecursively();
        QProcess tool;
        tool.setWorkingDirectory(root_ + u"/source"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL decides how the tool writes names, which is what each row varies.
        environment.insert(u"LC_ALL"_s, QString::fromLatin1(c.locale));
        tool.setProcessEnvironment(environment);
        tool.start(c.program, c.arguments + QStringList{zip, u"客厅"_s});
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        for (const ListedEntry& entry : ListZip(zip))
            EXPECT_EQ(entry.utf8Flag, c.flagged) << entry.name.toHex().toStdString();

        EXPECT_TRUE(extract(zip, dest).complete);

        EXPECT_EQ(Tree(dest), (QStringList{u"客厅"_s, u"客厅/01..沙发"_s, u"客厅/01..沙发/沙发.dwg"_s}));
    }
}

TEST_F(ExtractZipTest, RefusesWhatIsNotAReadableArchive)
{
    // The noisy body makes the archive large, so cutting it in half lands inside the entry data.
    WriteZip(root_ + u"/whole.zip"_s, {{"Kitchen/Sink.dwg", Noise(20000, 1)}});
    const QByteArray whole = ReadBytes(root_ + u"/whole.zip"_s);
    struct Case {
        const char* why;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty file", {}},
        {"text", "<html>502 Bad Gateway</html>"},
        {"download cut half-way: no central directory", whole.left(whole.size() / 2)},
        {"the end record missing", whole.chopped(22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WriteBytes(root_ + u"/bad.zip"_s, c.bytes);
        const ExtractResult result = extract(root_ + u"/bad.zip"_s, root_ + u"/dest"_s);
        EXPECT_FALSE(result.opened);
        // A refused archive also leaves the destination uncreated.
        EXPECT_FALSE(QFileInfo::exists(root_ + u"/dest"_s)) << "nothing is written";
    }
    // A file that does not exist is refused the same way.
    EXPECT_FALSE(extract(root_ + u"/missing.zip"_s, root_ + u"/dest"_s).opened);
}

TEST_F(ExtractZipTest, SkipsHostileEntriesAndWritesNothingOutside)
{
    const QString dest = root_ + u"/dest"_s;
    const QString outside = root_ + u"/outside"_s;
    QDir(root_).mkpath(u"outside"_s);
    // dest/Kitchen exists beforehand so that the link can be placed inside it.
    QDir(root_).mkpath(u"dest/Kitchen"_s);
    // A link the user made in the library: an entry of that name must not write through it.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + u"/victim.dwg"_s).constData(),
                        QFile::encodeName(dest + u"/Kitchen/Linked.dwg"_s).constData()),
              0);
    // Apart from Kitchen/Sink.dwg, every name is hostile. The list has parent references with
    // either separator, an absolute path, a drive path, a link entry followed by an entry through
    // it, and an empty name.
    WriteZip(root_ + u"/p.zip"_s, {
                                      {"../escape.dwg", "x"},
                                      {"..\\escape.dwg", "x"},
                                      {"Kitchen/../../escape.dwg", "x"},
                                      {(outside + u"/absolute.dwg"_s).toUtf8(), "x"},
                                      {"C:\\escape.dwg", "x"},
                                      {"Kitchen/link", outside.toUtf8(), ZipEntry::SymbolicLink},
                                      {"Kitchen/link/planted.dwg", "x"},
                                      {"", "x"},
                                      {"Kitchen/Sink.dwg", "sink"},
                                  });

    const ExtractResult result = extract(root_ + u"/p.zip"_s, dest);

    EXPECT_TRUE(result.opened);
    EXPECT_TRUE(result.complete) << "skipped names do not fail the extraction";
    EXPECT_EQ(Tree(outside), QStringList()) << "nothing written outside the destination";
    // The link entry makes no link, so the later entry through it lands as a plain folder and file
    // inside the destination. The user's link Linked.dwg is left as it was.
    EXPECT_EQ(Tree(root_), (QStringList{u"dest"_s, u"dest/Kitchen"_s, u"dest/Kitchen/Linked.dwg"_s,
                                        u"dest/Kitchen/Sink.dwg"_s, u"dest/Kitchen/link"_s,
                                        u"dest/Kitchen/link/planted.dwg"_s, u"outside"_s, u"p.zip"_s}));
    EXPECT_FALSE(QFileInfo(dest + u"/Kitchen/link"_s).isSymLink()) << "the link entry made no link";
    // Nine entries give eight reports, matching three entries and two above, so skipped entries
    // still count toward progress.
    EXPECT_EQ(progress_.size(), 8u);

    // The planted link stays a dangling link, and a FIFO in the way does not block: their entries
    // fail rather than write elsewhere or hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dest + u"/Kitchen/Pipe.dwg"_s).constData(), 0600), 0);
    // Each name is extracted on its own, and the link's target in outside must stay absent
    // afterwards.
    for (const char* name : {"Kitchen/Linked.dwg", "Kitchen/Pipe.dwg"}) {
        SCOPED_TRACE(name);
        WriteZip(root_ + u"/q.zip"_s, {{name, "x"}});
        EXPECT_FALSE(extract(root_ + u"/q.zip"_s, dest).complete);
    }
    EXPECT_EQ(Tree(outside), QStringList());
}

TEST_F(ExtractZipTest, ADamagedEntryStopsTheExtractionAndFailsIt)
{
    // The body is large enough that b.dwg spans many reads; its second half is a run of one byte.
    const QByteArray body = Noise(50000, 2) + QByteArray(50000, 'a');
    struct Case {
        const char* why;
        std::function<void(const QString&)> damage;
        const char* diagnostic;
    };
    const Case cases[] = {
        {"checksum mismatch", [](const QString& zip) { PatchZipField(zip, 1, ZipField::Crc, 0x12345678); },
         "error -105 with zipfile in unzCloseCurrentFile\n"},
        {"declared size larger than the data",
         [&](const QString& zip) { PatchZipField(zip, 1, ZipField::UncompressedSize, quint32(body.size() + 1)); },
         "error -103 with zipfile in unzReadCurrentFile\n"},
        {"declared size smaller than the data",
         [](const QString& zip) { PatchZipField(zip, 1, ZipField::UncompressedSize, 1000); },
         "error -105 with zipfile in unzCloseCurrentFile\n"},
        {"garbled compressed data",
         [](const QString& zip) {
             QByteArray bytes = ReadBytes(zip);
             // The search finds b.dwg's name in its local header, moves past the 5 name bytes and
             // 20000 more into its data, and inverts 64 bytes there.
             const qsizetype middle = bytes.indexOf("b.dwg") + 5 + 20000;
             for (qsizetype i = middle; i < middle + 64; ++i)
                 bytes[i] = static_cast<char>(~bytes[i]);
             WriteBytes(zip, bytes);
         },
         "with zipfile in unz"},  // inflate's complaint or the checksum, depending on the bytes
    };
    // One thread stops right at the damaged entry; with more, entries already being written
    // finish, but none after the damaged one starts once it failed.
    for (const unsigned threads : {1u, 4u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.why + (" with threads: " + std::to_string(threads)));
            const QString zip = root_ + u"/p.zip"_s;
            const QString dest = root_ + u"/dest"_s;
            QDir(dest).removeRecursively();
            // b.dwg is entry 1, the one each damage function patches.
            WriteZip(zip, {{"L/a.dwg", "first"}, {"L/b.dwg", body}, {"L/c.dwg", "third"}});
            c.damage(zip);

            testing::internal::CaptureStdout();
            const ExtractResult result = extract(zip, dest, threads);
            const std::string output = testing::internal::GetCapturedStdout();

            EXPECT_TRUE(result.opened);
            EXPECT_FALSE(result.complete);
            // a.dwg comes before the damaged entry, so it is complete with any number of threads.
            EXPECT_EQ(ReadBytes(dest + u"/L/a.dwg"_s), "first");
            if (threads == 1) {
                EXPECT_FALSE(QFileInfo::exists(dest + u"/L/c.dwg"_s)) << "the extraction stopped at the damaged entry";
            }
            // The diagnostic must appear on stdout; the garbled row matches only the part its
            // possible messages share.
            EXPECT_NE(output.find(c.diagnostic), std::string::npos) << output;
        }
    }
}

// Workers write entries side by side; what lands must be what one thread writes in archive order:
// the later of two entries of one name wins even when the earlier one takes far longer.
TEST_F(ExtractZipTest, ManyThreadsWriteWhatOneThreadWrites)
{
    std::vector<ZipEntry> entries{{"L/", {}}};
    // Each of four names is written twice, large first and short later. The later entry must win
    // even when a thread finishes the earlier one last.
    for (int k = 0; k < 4; ++k) {
        entries.push_back({"L/same" + QByteArray::number(k) + ".dwg", Noise(1 << 20, 4)});
        entries.push_back({"L/same" + QByteArray::number(k) + ".dwg", "the later one"});
    }
    entries.push_back({"L/same.dwg", Noise(1 << 20, 5)});
    for (int i = 0; i < 300; ++i) {
        // 300 files are spread over 7 subfolders, with varying sizes, seeds, minutes and months.
        ZipEntry entry("L/" + QByteArray::number(i % 7) + "/b" + QByteArray::number(i) + ".dwg", Noise(1000 + i * 37, quint32(i)));
        entry.date.minute = i % 60;
        entry.date.month = 1 + i % 12;  // both sides of daylight saving where the zone has it
        entries.push_back(entry);
    }
    entries.push_back({"L/same.dwg", "the last one"});
    // This folder entry has the name of a file written just before it, so complete is false for
    // every thread count.
    entries.push_back({"L/same.dwg/", {}});  // a folder where a file is: fails either way
    WriteZip(root_ + u"/p.zip"_s, entries);

    const auto unpack = [&](unsigned threads) {
        // Each thread count gets its own destination.
        const QString dest = root_ + u"/dest"_s + QString::number(threads);
        progress_.clear();
        testing::internal::CaptureStdout();
        const ExtractResult result = extract(root_ + u"/p.zip"_s, dest, threads);
        // The captured output is discarded, which keeps the diagnostic lines out of the test log.
        testing::internal::GetCapturedStdout();
        // Files with their bytes and the archive's times; folders carry the time of their making.
        std::vector<std::string> files;
        for (const QString& item : Tree(dest)) {
            const QFileInfo info(dest + u'/' + item);
            // A file is recorded as its name, the first 40 base64 characters of its bytes and its
            // modification second. A folder is recorded by name only, because its time is when it
            // was made.
            files.push_back(info.isDir() ? item.toStdString()
                                         : (item + u' ' + QString::fromLatin1(ReadBytes(info.filePath()).toBase64().left(40))
                                            + u' ' + QString::number(info.lastModified().toSecsSinceEpoch()))
                                               .toStdString());
        }
        // The whole tuple, progress included, must match the one-thread result.
        return std::tuple(result.opened, result.complete, files, progress_);
    };
    const auto one = unpack(1);
    EXPECT_EQ(ReadBytes(root_ + u"/dest1/L/same.dwg"_s), "the last one");
    EXPECT_FALSE(std::get<1>(one));
    EXPECT_EQ(ReadBytes(root_ + u"/dest1/L/same3.dwg"_s), "the later one");
    // The count is 1 folder L, 5 file names (same0 to same3 and same.dwg), 7 subfolders and 300
    // files, which makes 313.
    EXPECT_EQ(std::get<2>(one).size(), 1u + 5u + 7u + 300u);
    for (const unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(unpack(threads), one);
    }
}

TEST_F(ExtractZipTest, UnpacksTheMostEntriesAPlainArchiveCounts)
{
    // 65535 is the largest count the 16-bit entry fields of an archive without Zip64 can hold.
    constexpr int kEntries = 65535;
    std::vector<ZipEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.push_back({"e/" + QByteArray::number(i % 500) + "/" + QByteArray::number(i), {}, ZipEntry::Stored});
    WriteZip(root_ + u"/many.zip"_s, entries);

    const ExtractResult result = extract(root_ + u"/many.zip"_s, root_ + u"/dest"_s);

    EXPECT_TRUE(result.opened && result.complete);
    // The last index, 65534, lands in folder 34 because 65534 % 500 is 34.
    EXPECT_TRUE(QFileInfo::exists(root_ + u"/dest/e/34/65534"_s));
    // Folder 0 holds the multiples of 500 from 0 to 65500, which is 132 entries.
    EXPECT_EQ(Tree(root_ + u"/dest/e/0"_s).size(), 132);
    std::vector<std::int64_t> each(100);
    std::iota(each.begin(), each.end(), 0);
    EXPECT_EQ(progress_, each) << "one report per new percentage";
}

// The write fails as on a full disk: a child process with a file size limit.
TEST_F(ExtractZipTest, AFailedWriteStopsTheExtractionAndFailsIt)
{
    // The 1 MiB big.dwg exceeds the 256 KiB file-size limit set in the child.
    WriteZip(root_ + u"/p.zip"_s, {{"L/a.dwg", "first"}, {"L/big.dwg", Noise(1 << 20, 3)}, {"L/c.dwg", "third"}});
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const QString dest = root_ + u"/dest"_s + QString::number(threads);
        // Forking keeps the file-size limit confined to the child.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing
            // the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            const ExtractResult result = ExtractZip(root_ + u"/p.zip"_s, dest, nullptr, threads);
            // Exit 0 means the archive opened but the extraction reported itself incomplete. _exit
            // leaves the test framework's state in the child untouched.
            _exit(result.opened && !result.complete ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the extraction reports the failed write";
        EXPECT_EQ(ReadBytes(dest + u"/L/a.dwg"_s), "first");
        // With one thread, c.dwg comes after the failed write and is never created.
        if (threads == 1) {
            EXPECT_FALSE(QFileInfo::exists(dest + u"/L/c.dwg"_s));
        }
    }
}

} // namespace
} // namespace blockdock::test
