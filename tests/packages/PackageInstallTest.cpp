// Package installs over HTTP on loopback: first downloads and updates, every way an install can
// fail with the previous library and its version kept, hostile package layouts that must touch
// nothing but the library's own folder, leftovers of earlier installs, installs killed during the
// extraction and at every rename of the commit, the space check, a disk that fills up, the
// package checksum, and a real package from the reference server.

#include "ChildProcess.h"
#include "FileOps.h"
#include "IniFile.h"
#include "InstallSwap.h"
#include "LibraryEndpoints.h"
#include "ManualMessagePump.h"
#include "NetTestSupport.h"
#include "PackageInstaller.h"
#include "PanelState.h"
#include "RawListener.h"
#include "Settings.h"
#include "../support/TempDir.h"
#include "ZipFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

// Every file under folder, relative, with its bytes; folders as empty entries ending in "/".
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    // Keyed by relative path in a QMap, so two snapshots compare equal whatever order the iterator
    // visits entries in. Hidden is included so that dot names such as .staging are counted too.
    QMap<QString, QByteArray> items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // The trailing "/" keeps a folder apart from an empty file of the same name.
        if (it.fileInfo().isDir())
            items.insert(relative + u'/', {});
        else
            items.insert(relative, ReadBytes(path));
    }
    return items;
}

// The library as it stands before an update; installOld records it as version 2.
const QMap<QString, QByteArray> kOldLibrary{
    {u"01..Sinks/"_s, {}}, {u"01..Sinks/Old Sink.dwg"_s, "old sink"}, {u"02..Taps/"_s, {}}, {u"02..Taps/Tap.dwg"_s, "tap"}};

// The package's top folder is the library's name; library() snapshots inside Kitchen, so the
// installed result is seen without that prefix.
const std::vector<ZipEntry> kNewPackage{{"Kitchen/"}, {"Kitchen/01..Sinks/"}, {"Kitchen/01..Sinks/Sink.dwg", "new sink"}};

class PackageInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears stored settings, so no earlier test's values reach this installer.
        ForgetSettings();
        QDir().mkpath(root_);
        // Records every message the installer sends; pump_.drain() is what delivers them into
        // reports_.
        pump_.setHandler([this](const Message& message) {
            reports_.push_back(message);
            return std::int64_t{0};
        });
        // Ties the installer to state_, whose pendingLibraries and catalogue install() fills in.
        installer_.watch(state_);
    }

    QByteArray package(const std::vector<ZipEntry>& entries) const
    {
        // Reuses the same temporary file each call, so the returned bytes are read before any
        // later call overwrites it.
        const QString path = temp_.file(u"made.zip"_s);
        WriteZip(path, entries);
        return ReadBytes(path);
    }
    // The listener answers with this single step; serving again replaces the previous listener.
    void serve(RawListener::Step step) { server_ = std::make_unique<RawListener>(std::vector{std::move(step)}); }
    void servePackage(const QByteArray& bytes) { serve(RawListener::Reply(200, bytes.toStdString())); }
    QString packageUrl() const { return server_->url(u"/packages/Kitchen.zip"_s); }

    // Builds kOldLibrary under root_/folder and always sets the version of Kitchen to 2, whatever
    // the folder is. Keys ending in "/" become folders; the others become files, with their
    // parents made first.
    void installOld(const QString& folder = u"Kitchen"_s)
    {
        for (auto it = kOldLibrary.begin(); it != kOldLibrary.end(); ++it) {
            const QString path = root_ + u'/' + folder + u'/' + it.key();
            QDir().mkpath(it.key().endsWith(u'/') ? path : QFileInfo(path).path());
            if (!it.key().endsWith(u'/'))
                WriteBytes(path, it.value());
        }
        ASSERT_TRUE(WriteIniValue(versionFile(), u"version"_s, u"Kitchen"_s, u"2"_s));
    }

    // Queues only Kitchen, with a catalogue version of "3" and an empty checksum unless one is
    // given. It waits for the worker and then drains the pump, so all reports are in reports_
    // before the checks run.
    void install(const QString& sha256 = {})
    {
        state_.pendingLibraries = QStringList{u"Kitchen"_s};
        state_.catalogue[u"001_Home"_s] = {LibraryRecord{u"Kitchen"_s, packageUrl(), u"3"_s, u"100"_s, {}, sha256}};
        installer_.startInstall();
        installer_.waitForWorker();
        pump_.drain();
    }

    QString versionFile() const { return root_ + u"/version.ini"_s; }
    // "0" means the version file has no Kitchen key.
    QString version() const { return IniFile::load(versionFile()).value(u"version"_s, u"Kitchen"_s, u"0"_s); }
    QMap<QString, QByteArray> library() const { return Snapshot(root_ + u"/Kitchen"_s); }
    // The reports other than the download and extraction progress.
    std::vector<std::pair<std::uint64_t, std::int64_t>> milestones() const
    {
        std::vector<std::pair<std::uint64_t, std::int64_t>> kept;
        for (const Message& m : reports_) {
            // Keeps every report except wParam 0 and 100, as (wParam, lParam) pairs.
            if (m.id == UM_DOWNLOAD_PROGRESS && m.wParam != 0 && m.wParam != 100)
                kept.emplace_back(m.wParam, m.lParam);
        }
        return kept;
    }
    bool reported(std::uint64_t wParam) const
    {
        // Matches on wParam alone, whatever the message id.
        return std::any_of(reports_.begin(), reports_.end(), [&](const Message& m) { return m.wParam == wParam; });
    }
    // What installs may leave behind only while they run: swap folders and staging.
    QStringList swapLeftovers() const
    {
        // Hidden is needed for .staging to be listed.
        return QDir(root_).entryList({u"*_tempDel*"_s, u".staging"_s}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Everything in the root but what an install of Kitchen may change.
    QMap<QString, QByteArray> outsideKitchen() const
    {
        QMap<QString, QByteArray> items = Snapshot(root_);
        // The "Kitchen/" folder entry also starts with "Kitchen/", so the library folder is
        // dropped along with its contents.
        items.removeIf([](QMap<QString, QByteArray>::iterator item) {
            return item.key() == u"Kitchen.zip" || item.key() == u"version.ini" || item.key().startsWith(u"Kitchen/");
        });
        return items;
    }
    // Runs the install in a child process, stopped for good at the moment the options name, and
    // kills it there.
    void killInstallAt(const QStringList& moment)
    {
        // The arguments follow the child program's order, URL ROOT LIBRARY VER, and the moment
        // options come after them.
        ChildProcess child(childProgram(), QStringList{packageUrl(), root_, u"Kitchen"_s, u"3"_s} + moment,
                           ChildProcess::Read::Stderr);
        std::optional<std::string> line;
        // Stops at "paused", or when readLine returns nothing, which the assertion below then
        // reports.
        while ((line = child.readLine(30000)) && *line != "paused") {
        }
        ASSERT_EQ(line, "paused") << "the install never reached " << moment.join(u' ').toStdString();
        // SIGKILL gives the child no chance to clean up, just like a crash.
        child.kill(SIGKILL);
        const int status = child.wait();
        // Confirms the child died from the signal rather than finishing the install first.
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    QString childProgram() const { return QStringLiteral(BLOCKDOCK_BINARY_DIR "/tests/packages/packages_install_child"); }

    TempDir temp_;
    // The root is a subfolder of the temporary folder, so a test can check that nothing was
    // written beside it in temp_.path().
    QString root_ = temp_.path() + u"/Tessellary"_s;
    ManualMessagePump pump_;
    std::vector<Message> reports_;
    PanelState state_;
    // Declared after pump_ and root_, which it takes, so both are initialised before it.
    PackageInstaller installer_{pump_, root_};
    std::unique_ptr<RawListener> server_;
};

TEST_F(PackageInstallTest, DownloadsALibraryThatIsNotInstalled)
{
    servePackage(package(kNewPackage));

    install();

    // A successful first install ends with (1, 1); every failing case below expects (1, 0) at that
    // point instead.
    const std::vector<std::pair<std::uint64_t, std::int64_t>> expected{{4, 0}, {1, 1}};
    EXPECT_EQ(milestones(), expected);
    EXPECT_TRUE(reported(0)) << "download progress";
    EXPECT_TRUE(reported(100)) << "extraction progress";
    EXPECT_EQ(library(), (QMap<QString, QByteArray>{{u"01..Sinks/"_s, {}}, {u"01..Sinks/Sink.dwg"_s, "new sink"}}));
    EXPECT_EQ(version(), u"3"_s);
    EXPECT_TRUE(QFileInfo::exists(root_ + u"/Kitchen.zip"_s)) << "the package stays beside the library";
    EXPECT_EQ(swapLeftovers(), QStringList());
    EXPECT_FALSE(installer_.installRunning());
}

TEST_F(PackageInstallTest, AnUpdateReplacesThePreviousContent)
{
    installOld();
    servePackage(package(kNewPackage));

    install();

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{1}));
    EXPECT_EQ(library(), (QMap<QString, QByteArray>{{u"01..Sinks/"_s, {}}, {u"01..Sinks/Sink.dwg"_s, "new sink"}}));
    EXPECT_EQ(version(), u"3"_s);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

TEST_F(PackageInstallTest, AFailedUpdateKeepsThePreviousLibraryAndVersion)
{
    const QByteArray good = package(kNewPackage);
    struct Case {
        const char* why;
        std::function<RawListener::Step()> reply;
    };
    const Case cases[] = {
        {"server error", [] { return RawListener::Reply(404, ""); }},
        {"download cut half-way",
         [&] {
             // The header promises the whole package, but only half is sent before the connection
             // closes, so the download ends short.
             return RawListener::Step{false, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(good.size())
                                                 + "\r\nConnection: close\r\n\r\n" + good.left(good.size() / 2).toStdString()};
         }},
        {"not a zip", [] { return RawListener::Reply(200, "<html>maintenance</html>"); }},
        {"checksum mismatch in an entry",
         [&] {
             const QString path = temp_.file(u"damaged.zip"_s);
             WriteBytes(path, good);
             // Entry 2 is Kitchen/01..Sinks/Sink.dwg, after the two folder entries; its checksum
             // no longer matches its data.
             PatchZipField(path, 2, ZipField::Crc, 0xDEADBEEF);
             return RawListener::Reply(200, ReadBytes(path).toStdString());
         }},
        {"no folder of the library's name", [&] { return RawListener::Reply(200, package({{"Other/x.dwg", "x"}}).toStdString()); }},
        {"only names that climb out",
         [&] { return RawListener::Reply(200, package({{"../Kitchen/01..Sinks/Evil.dwg", "x"}}).toStdString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared so that milestones() covers only this case.
        reports_.clear();
        installOld();
        serve(c.reply());

        install();

        const std::vector<std::pair<std::uint64_t, std::int64_t>> expected{{4, 0}, {1, 0}};
        EXPECT_EQ(milestones(), expected);
        EXPECT_EQ(library(), kOldLibrary);
        EXPECT_EQ(version(), u"2"_s);
        EXPECT_EQ(swapLeftovers(), QStringList());
        // This is where an entry that climbs out of the root by one level would land.
        EXPECT_FALSE(QFileInfo::exists(temp_.path() + u"/Kitchen"_s)) << "nothing written beside the library root";
    }
}

// Entries outside Kitchen/ land nowhere, whatever they name, and a failing package leaves every
// library as it was: the package is unpacked into staging and only Kitchen/ is taken from there.
TEST_F(PackageInstallTest, APackageTouchesNothingButItsOwnLibraryFolder)
{
    const QMap<QString, QByteArray> newLibrary{{u"01..Sinks/"_s, {}}, {u"01..Sinks/Sink.dwg"_s, "new sink"}};
    struct Case {
        const char* why;
        std::vector<ZipEntry> entries;
        int damaged = -1;       // index of an entry whose checksum is wrong
        int understated = -1;   // index of an entry that declares 4 bytes and holds more
        bool installs = false;
    };
    const Case cases[] = {
        {"entries in the swap folder's name, then a damaged one",
         {{"Kitchen_tempDel/01..Sinks/Old Sink.dwg", "evil"}, {"Kitchen/01..Sinks/Sink.dwg", "new sink"}, {"Kitchen/x.dwg", "x"}}, 2},
        {"entries of another library, then a damaged one",
         {{"Kitchen/01..Sinks/Sink.dwg", "new sink"}, {"厨房/01..Cups/Cup.dwg", "evil"}, {"Kitchen/x.dwg", "x"}}, 2},
        {"entries of other libraries and the root's own files, all whole",
         {{"Kitchen/01..Sinks/Sink.dwg", "new sink"}, {"Bathroom/Tub.dwg", "evil"}, {"version.ini", "[version]\r\nKitchen=99\r\n"},
          {"Show.xml", "<root/>"}, {"Kitchen_tempDel.done", "stale"}, {".staging/Kitchen/x.dwg", "x"}},
         -1, -1, true},
        {"an entry larger than it declares", {{"Kitchen/01..Sinks/Sink.dwg", "new sink"}, {"Kitchen/big.dwg", QByteArray(100000, 'b')}}, -1, 1},
        {"the library's name as a file", {{"Kitchen", "not a folder"}}},
        {"the library's name as a link out of the root", {{"Kitchen", "/tmp", ZipEntry::SymbolicLink}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports_.clear();
        // Wiped so every case starts with the same three libraries, whatever the previous case
        // did.
        DeleteTree(root_);
        installOld();
        installOld(u"厨房"_s);
        installOld(u"Bathroom"_s);
        // A second key in the version file, which must come through every case unchanged; the
        // three installOld calls above each set only Kitchen to 2.
        ASSERT_TRUE(WriteIniValue(versionFile(), u"version"_s, u"厨房"_s, u"5"_s));
        const QString path = temp_.file(u"hostile.zip"_s);
        WriteZip(path, c.entries);
        if (c.damaged >= 0)
            PatchZipField(path, c.damaged, ZipField::Crc, 0xDEADBEEF);
        if (c.understated >= 0)
            PatchZipField(path, c.understated, ZipField::UncompressedSize, 4);
        servePackage(ReadBytes(path));
        // Taken before the install, to compare with everything outside Kitchen afterwards.
        const QMap<QString, QByteArray> others = outsideKitchen();

        install();

        EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{c.installs ? 1 : 0}));
        EXPECT_EQ(library(), c.installs ? newLibrary : kOldLibrary);
        EXPECT_EQ(version(), c.installs ? u"3"_s : u"2"_s);
        EXPECT_EQ(IniFile::load(versionFile()).value(u"version"_s, u"厨房"_s), u"5"_s);
        EXPECT_EQ(outsideKitchen(), others);
        EXPECT_EQ(swapLeftovers(), QStringList());
        EXPECT_FALSE(QFileInfo::exists(temp_.path() + u"/Kitchen"_s)) << "nothing written beside the library root";
    }
}

// Leftovers in the install's own names are cleared first, so a commit can neither fail silently
// nor be undone by the recovery of the next start.
TEST_F(PackageInstallTest, StaleFilesInTheSwapNamesNeitherFailNorUndoTheInstall)
{
    installOld();
    // Plain files sit in both swap names the commit uses.
    WriteBytes(root_ + u"/Kitchen_tempDel.done"_s, "a plain file");
    WriteBytes(root_ + u"/Kitchen_tempDel"_s, "another");
    servePackage(package(kNewPackage));

    install();
    // Recovery must take the committed library as final, not bring back an old copy.
    RestoreInterruptedInstalls(root_);  // the next start

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{1}));
    EXPECT_EQ(library(), (QMap<QString, QByteArray>{{u"01..Sinks/"_s, {}}, {u"01..Sinks/Sink.dwg"_s, "new sink"}}));
    EXPECT_EQ(version(), u"3"_s);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

TEST_F(PackageInstallTest, AFailedFirstDownloadLeavesNoPartialLibrary)
{
    const QString path = temp_.file(u"damaged.zip"_s);
    WriteZip(path, {{"Kitchen/01..Sinks/A.dwg", "a"}, {"Kitchen/01..Sinks/B.dwg", "b"}});
    // Entry 1, B.dwg, gets a wrong checksum, so A.dwg is unpacked before the failure. A first
    // install must still leave no Kitchen folder.
    PatchZipField(path, 1, ZipField::Crc, 1);
    servePackage(ReadBytes(path));

    install();

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{0}));
    EXPECT_FALSE(QFileInfo::exists(root_ + u"/Kitchen"_s));
    EXPECT_EQ(version(), u"0"_s);
}

TEST_F(PackageInstallTest, ALeftoverSwapFolderIsTheLibraryToKeep)
{
    // A crash after the swap and before the extraction: the library's folder is missing.
    installOld(u"Kitchen_tempDel"_s);
    // The download fails, so only the recovery that runs before it can bring the library back.
    serve(RawListener::Reply(404, ""));
    install();
    EXPECT_EQ(library(), kOldLibrary) << "restored before the download, which then failed";
    EXPECT_EQ(swapLeftovers(), QStringList());

    // A crash during an extraction, then a scan that made the folder anew; and a commit that was
    // deleting the old copy.
    ASSERT_TRUE(RenamePath(root_ + u"/Kitchen"_s, root_ + u"/Kitchen_tempDel"_s));
    QDir(root_).mkpath(u"Kitchen/01..Sinks"_s);
    // A leftover from a commit that was deleting another library's old copy; it is expected to be
    // removed.
    QDir(root_).mkpath(u"Other_tempDel.done/half deleted"_s);
    QDir(root_).mkpath(u".staging/Kitchen/01..Sinks"_s);
    // Names that are no library of an install: left alone.
    QDir(root_).mkpath(u"._tempDel"_s);
    RestoreInterruptedInstalls(root_);
    EXPECT_EQ(library(), kOldLibrary);
    // Every other swap name and the staging folder are gone.
    EXPECT_EQ(swapLeftovers(), QStringList{u"._tempDel"_s});
    EXPECT_TRUE(QFileInfo::exists(root_ + u"/version.ini"_s)) << "the root itself stays";
}

TEST_F(PackageInstallTest, ReportsAloneWhenThereIsNothingToInstall)
{
    // A valid package is served, so any case that downloaded it would show download progress.
    serve(RawListener::Reply(200, package(kNewPackage).toStdString()));
    struct Case {
        const char* why;
        QString root;
        QStringList pending;
        std::pair<std::uint64_t, std::int64_t> report;
    };
    // An empty root or an empty pending list ends with (5, 0); a pending name that is missing or
    // not allowed ends with (1, 0).
    const Case cases[] = {
        {"library root not set", QString(), {u"Kitchen"_s}, {5, 0}},
        {"nothing pending", root_, {}, {5, 0}},
        {"not in the catalogue", root_, {u"Bathroom"_s}, {1, 0}},
        {"a name that is not one folder", root_, {u"../Kitchen"_s}, {1, 0}},
        {"a name the root uses itself", root_, {u"Kitchen_tempDel"_s}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports_.clear();
        // A separate installer, so each case can use its own root.
        PackageInstaller installer(pump_, c.root);
        installer.watch(state_);
        state_.pendingLibraries = c.pending;
        // The hostile names are in the catalogue, so those cases fail on the name itself and not
        // on a missing record.
        state_.catalogue[u"001_Home"_s] = {LibraryRecord{u"Kitchen"_s, packageUrl(), u"3"_s, {}, {}},
                                           LibraryRecord{u"../Kitchen"_s, packageUrl(), u"3"_s, {}, {}},
                                           LibraryRecord{u"Kitchen_tempDel"_s, packageUrl(), u"3"_s, {}, {}}};
        installer.startInstall();
        installer.waitForWorker();
        pump_.drain();
        const std::vector<std::pair<std::uint64_t, std::int64_t>> reports = milestones();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), c.report);
        EXPECT_FALSE(reported(0)) << "nothing downloaded";
        EXPECT_FALSE(QFileInfo::exists(root_ + u"/Kitchen"_s));
        EXPECT_FALSE(QFileInfo::exists(root_ + u"/Kitchen_tempDel"_s));
        EXPECT_FALSE(QFileInfo::exists(temp_.path() + u"/Kitchen"_s));
    }
}

// Killed at each moment, then started again: the previous library is back byte for byte with its
// version, or the new one is complete; an interrupted first install leaves no library at all.
// The commit's renames are: the installed folder to the swap, the staged folder into place, the
// swap to ".done"; then the version file.
TEST_F(PackageInstallTest, AnInstallKilledAtAnyMomentLeavesAWholeLibraryAfterARestart)
{
    std::vector<ZipEntry> entries{{"Kitchen/"}, {"Kitchen/01..Sinks/"}};
    QMap<QString, QByteArray> newLibrary{{u"01..Sinks/"_s, {}}};
    // 200 small files, so the extraction has many entries to report on before it ends.
    for (int i = 0; i < 200; ++i) {
        const QByteArray name = "01..Sinks/Sink" + QByteArray::number(i) + ".dwg";
        entries.push_back({"Kitchen/" + name, "new"});
        newLibrary.insert(QString::fromUtf8(name), "new");
    }
    servePackage(package(entries));
    const QMap<QString, QByteArray> none;
    struct Case {
        const char* why;
        bool update;
        QStringList moment;
        QMap<QString, QByteArray> library;
        QString version;
    };
    // Update renames, counted into the root: 1 is the installed folder to the swap, 2 is the
    // staged folder into place, 3 is the swap to .done, and 4 is the version file. Pausing before
    // the 4th leaves the new library with version 2. A first install has only two renames: the
    // staged folder into place, then the version file.
    const Case cases[] = {
        {"update, extraction begun", true, {u"pause-at"_s, u"0"_s}, kOldLibrary, u"2"_s},
        {"update, half extracted", true, {u"pause-at"_s, u"50"_s}, kOldLibrary, u"2"_s},
        {"update, before the swap", true, {u"pause-before-rename"_s, u"1"_s}, kOldLibrary, u"2"_s},
        {"update, swapped out", true, {u"pause-before-rename"_s, u"2"_s}, kOldLibrary, u"2"_s},
        {"update, new folder in place", true, {u"pause-before-rename"_s, u"3"_s}, kOldLibrary, u"2"_s},
        {"update, committed", true, {u"pause-before-rename"_s, u"4"_s}, newLibrary, u"2"_s},
        {"first install, half extracted", false, {u"pause-at"_s, u"50"_s}, none, u"0"_s},
        {"first install, before the new folder moves in", false, {u"pause-before-rename"_s, u"1"_s}, none, u"0"_s},
        {"first install, committed", false, {u"pause-before-rename"_s, u"2"_s}, newLibrary, u"0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DeleteTree(root_);
        QDir().mkpath(root_);
        if (c.update)
            installOld();

        killInstallAt(c.moment);
        RestoreInterruptedInstalls(root_);  // what the panel does at start, before it scans

        EXPECT_EQ(library(), c.library);
        EXPECT_EQ(version(), c.version);
        EXPECT_EQ(swapLeftovers(), QStringList());
    }
}

TEST_F(PackageInstallTest, APackageLargerThanTheFreeSpaceFailsBeforeUnpacking)
{
    installOld();
    // Each entry declares almost 4 GiB; together they declare more than the disk has.
    constexpr quint64 kDeclared = 0xFFFFFFF0u;
    const quint64 available = AvailableDiskBytes(root_).value_or(0);
    ASSERT_GT(available, 0u);
    const quint64 count = available / kDeclared + 1;
    // 2000 entries declare about 8 TB in all.
    if (count > 2000)
        GTEST_SKIP() << "more free space than a test archive can declare";
    std::vector<ZipEntry> entries;
    for (quint64 i = 0; i < count; ++i)
        entries.push_back({"Kitchen/" + QByteArray::number(i) + ".dwg", "x"});
    const QString path = temp_.file(u"large.zip"_s);
    WriteZip(path, entries);
    for (quint64 i = 0; i < count; ++i)
        PatchZipField(path, static_cast<int>(i), ZipField::UncompressedSize, static_cast<quint32>(kDeclared));
    servePackage(ReadBytes(path));

    install();

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{0}));
    // The space check must fail before any extraction progress is reported.
    EXPECT_FALSE(reported(100)) << "nothing unpacked";
    EXPECT_EQ(library(), kOldLibrary);
    EXPECT_EQ(version(), u"2"_s);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

TEST_F(PackageInstallTest, APackageIsInstalledOnlyWhenItMatchesTheCatalogueChecksum)
{
    const QByteArray bytes = package(kNewPackage);
    // toHex gives lowercase digits; the capitals case checks that the comparison ignores case.
    const QString sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    struct Case {
        const char* why;
        QString sha256;
        bool installs;
    };
    const Case cases[] = {
        {"matching", sha256, true},
        {"matching, in capitals", sha256.toUpper(), true},
        {"another package's", QString(64, u'0'), false},
        {"not 64 hex digits", sha256.left(63), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports_.clear();
        installOld();
        servePackage(bytes);

        install(c.sha256);

        EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{c.installs ? 1 : 0}));
        EXPECT_EQ(version(), c.installs ? u"3"_s : u"2"_s);
        if (!c.installs) {
            EXPECT_EQ(library(), kOldLibrary);
        }
        // Removes the library, so the next case's installOld does not mix the old files with
        // Sink.dwg left by a successful case.
        DeleteTree(root_ + u"/Kitchen"_s);
    }
}

TEST_F(PackageInstallTest, ADiskThatFillsDuringExtractionLeavesThePreviousLibrary)
{
    installOld();
    // Deflates to a few kilobytes, unpacks past the child's file size limit.
    servePackage(package({{"Kitchen/"}, {"Kitchen/01..Sinks/Huge.dwg", QByteArray(4 << 20, 'x')}}));

    // The limit is 1 MiB, and Huge.dwg unpacks to 4 MiB.
    ChildProcess child(childProgram(), {packageUrl(), root_, u"Kitchen"_s, u"3"_s, u"file-size-limit"_s, u"1048576"_s},
                       ChildProcess::Read::Stderr);
    std::vector<std::string> lines;
    // Reads every report until the child closes standard error.
    while (std::optional<std::string> line = child.readLine(30000))
        lines.push_back(*line);
    const int status = child.wait();

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(lines.empty());
    // Each line is "wParam lParam"; the last one is the failed result, (1, 0).
    EXPECT_EQ(lines.back(), "1 0");
    EXPECT_EQ(library(), kOldLibrary);
    EXPECT_EQ(version(), u"2"_s);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

// The reference server's own package and catalogue, over the real transport.
TEST_F(PackageInstallTest, InstallsALibraryFromTheReferenceServer)
{
    const QString server = QStringLiteral(BLOCKDOCK_BINARY_DIR "/tools/server/blockdock-server");
    const QString data = temp_.file(u"server-data"_s);
    {
        // Writes the server's sample data and exits.
        ChildProcess sample(server, {u"--make-sample"_s, data}, ChildProcess::Read::Stdout);
        const int status = sample.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ChildProcess running(server, {u"--data"_s, data, u"--listen"_s, u"127.0.0.1:0"_s}, ChildProcess::Read::Stdout);
    const std::optional<std::string> listening = running.readLine(60000);
    // The server's first line is "listening on " followed by the address; substr(13) skips exactly
    // those 13 characters.
    ASSERT_TRUE(listening && listening->rfind("listening on ", 0) == 0);
    // FetchCatalogue takes the server address from this setting.
    AppSettings().setText(u"ServerRoot"_s, QString::fromStdString(listening->substr(13)));

    const ServerReply reply = FetchCatalogue();
    ASSERT_TRUE(reply.ok);
    ParseCatalogue(state_.catalogue, reply.text, root_);
    // The first library folder of the sample data, by name.
    const QString name = QDir(data + u"/libraries"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).front();
    const LibraryRecord record = FindLibraryRecord(state_.catalogue, name);
    ASSERT_FALSE(record.url.isEmpty()) << name.toStdString();
    state_.pendingLibraries = QStringList{name};

    installer_.startInstall();
    installer_.waitForWorker();
    pump_.drain();

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{1}));
    QMap<QString, QByteArray> served = Snapshot(data + u"/libraries/"_s + name);
    // library.ini is not part of the installed library, so it is left out of the comparison.
    served.remove(u"library.ini"_s);
    EXPECT_EQ(Snapshot(root_ + u'/' + name), served);
    EXPECT_EQ(IniFile::load(versionFile()).value(u"version"_s, name), record.ver);
}

} // namespace
} // namespace blockdock::test
