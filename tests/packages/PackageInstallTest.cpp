// Package installs over HTTP on loopback: first downloads and updates, every way an install can
// fail with the previous library and its version kept, the leftover swap folder, an install killed
// half-way, a disk that fills up, and a real package from the reference server.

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
    QMap<QString, QByteArray> items;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir())
            items.insert(relative + u'/', {});
        else
            items.insert(relative, ReadBytes(path));
    }
    return items;
}

const QMap<QString, QByteArray> kOldLibrary{
    {u"01..Sinks/"_s, {}}, {u"01..Sinks/Old Sink.dwg"_s, "old sink"}, {u"02..Taps/"_s, {}}, {u"02..Taps/Tap.dwg"_s, "tap"}};

const std::vector<ZipEntry> kNewPackage{{"Kitchen/"}, {"Kitchen/01..Sinks/"}, {"Kitchen/01..Sinks/Sink.dwg", "new sink"}};

class PackageInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ForgetSettings();
        QDir().mkpath(root_);
        pump_.setHandler([this](const Message& message) {
            reports_.push_back(message);
            return std::int64_t{0};
        });
        installer_.watch(state_);
    }

    QByteArray package(const std::vector<ZipEntry>& entries) const
    {
        const QString path = temp_.file(u"made.zip"_s);
        WriteZip(path, entries);
        return ReadBytes(path);
    }
    void serve(RawListener::Step step) { server_ = std::make_unique<RawListener>(std::vector{std::move(step)}); }
    void servePackage(const QByteArray& bytes) { serve(RawListener::Reply(200, bytes.toStdString())); }
    QString packageUrl() const { return server_->url(u"/packages/Kitchen.zip"_s); }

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

    void install()
    {
        state_.pendingLibraries = QStringList{u"Kitchen"_s};
        state_.catalogue[u"001_Home"_s] = {LibraryRecord{u"Kitchen"_s, packageUrl(), u"3"_s, u"100"_s, {}}};
        installer_.startInstall();
        installer_.waitForWorker();
        pump_.drain();
    }

    QString versionFile() const { return root_ + u"/version.ini"_s; }
    QString version() const { return IniFile::load(versionFile()).value(u"version"_s, u"Kitchen"_s, u"0"_s); }
    QMap<QString, QByteArray> library() const { return Snapshot(root_ + u"/Kitchen"_s); }
    // The reports other than the download and extraction progress.
    std::vector<std::pair<std::uint64_t, std::int64_t>> milestones() const
    {
        std::vector<std::pair<std::uint64_t, std::int64_t>> kept;
        for (const Message& m : reports_) {
            if (m.id == UM_DOWNLOAD_PROGRESS && m.wParam != 0 && m.wParam != 100)
                kept.emplace_back(m.wParam, m.lParam);
        }
        return kept;
    }
    bool reported(std::uint64_t wParam) const
    {
        return std::any_of(reports_.begin(), reports_.end(), [&](const Message& m) { return m.wParam == wParam; });
    }
    QStringList swapLeftovers() const
    {
        return QDir(root_).entryList({u"*_tempDel*"_s}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QString childProgram() const { return QStringLiteral(BLOCKDOCK_BINARY_DIR "/tests/packages/packages_install_child"); }

    TempDir temp_;
    QString root_ = temp_.path() + u"/Tessellary"_s;
    ManualMessagePump pump_;
    std::vector<Message> reports_;
    PanelState state_;
    PackageInstaller installer_{pump_, root_};
    std::unique_ptr<RawListener> server_;
};

TEST_F(PackageInstallTest, DownloadsALibraryThatIsNotInstalled)
{
    servePackage(package(kNewPackage));

    install();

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
             return RawListener::Step{false, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(good.size())
                                                 + "\r\nConnection: close\r\n\r\n" + good.left(good.size() / 2).toStdString()};
         }},
        {"not a zip", [] { return RawListener::Reply(200, "<html>maintenance</html>"); }},
        {"checksum mismatch in an entry",
         [&] {
             const QString path = temp_.file(u"damaged.zip"_s);
             WriteBytes(path, good);
             PatchZipField(path, 2, ZipField::Crc, 0xDEADBEEF);
             return RawListener::Reply(200, ReadBytes(path).toStdString());
         }},
        {"no folder of the library's name", [&] { return RawListener::Reply(200, package({{"Other/x.dwg", "x"}}).toStdString()); }},
        {"only names that climb out",
         [&] { return RawListener::Reply(200, package({{"../Kitchen/01..Sinks/Evil.dwg", "x"}}).toStdString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports_.clear();
        installOld();
        serve(c.reply());

        install();

        const std::vector<std::pair<std::uint64_t, std::int64_t>> expected{{4, 0}, {1, 0}};
        EXPECT_EQ(milestones(), expected);
        EXPECT_EQ(library(), kOldLibrary);
        EXPECT_EQ(version(), u"2"_s);
        EXPECT_EQ(swapLeftovers(), QStringList());
        EXPECT_FALSE(QFileInfo::exists(temp_.path() + u"/Kitchen"_s)) << "nothing written beside the library root";
    }
}

TEST_F(PackageInstallTest, AFailedFirstDownloadLeavesNoPartialLibrary)
{
    const QString path = temp_.file(u"damaged.zip"_s);
    WriteZip(path, {{"Kitchen/01..Sinks/A.dwg", "a"}, {"Kitchen/01..Sinks/B.dwg", "b"}});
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
    serve(RawListener::Reply(404, ""));
    install();
    EXPECT_EQ(library(), kOldLibrary) << "restored before the download, which then failed";
    EXPECT_EQ(swapLeftovers(), QStringList());

    // A crash during an extraction, then a scan that made the folder anew; and a commit that was
    // deleting the old copy.
    ASSERT_TRUE(RenamePath(root_ + u"/Kitchen"_s, root_ + u"/Kitchen_tempDel"_s));
    QDir(root_).mkpath(u"Kitchen/01..Sinks"_s);
    QDir(root_).mkpath(u"Other_tempDel.done/half deleted"_s);
    RestoreInterruptedInstalls(root_);
    EXPECT_EQ(library(), kOldLibrary);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

TEST_F(PackageInstallTest, ReportsAloneWhenThereIsNothingToInstall)
{
    serve(RawListener::Reply(200, package(kNewPackage).toStdString()));
    struct Case {
        const char* why;
        QString root;
        QStringList pending;
        std::pair<std::uint64_t, std::int64_t> report;
    };
    const Case cases[] = {
        {"library root not set", QString(), {u"Kitchen"_s}, {5, 0}},
        {"nothing pending", root_, {}, {5, 0}},
        {"not in the catalogue", root_, {u"Bathroom"_s}, {1, 0}},
        {"a name that is not one folder", root_, {u"../Kitchen"_s}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reports_.clear();
        PackageInstaller installer(pump_, c.root);
        installer.watch(state_);
        state_.pendingLibraries = c.pending;
        state_.catalogue[u"001_Home"_s] = {LibraryRecord{u"Kitchen"_s, packageUrl(), u"3"_s, {}, {}},
                                           LibraryRecord{u"../Kitchen"_s, packageUrl(), u"3"_s, {}, {}}};
        installer.startInstall();
        installer.waitForWorker();
        pump_.drain();
        const std::vector<std::pair<std::uint64_t, std::int64_t>> reports = milestones();
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), c.report);
        EXPECT_FALSE(reported(0)) << "nothing downloaded";
        EXPECT_FALSE(QFileInfo::exists(root_ + u"/Kitchen"_s));
        EXPECT_FALSE(QFileInfo::exists(temp_.path() + u"/Kitchen"_s));
    }
}

TEST_F(PackageInstallTest, AnInstallKilledDuringExtractionLeavesThePreviousLibraryAfterARestart)
{
    installOld();
    std::vector<ZipEntry> entries{{"Kitchen/"}, {"Kitchen/01..Sinks/"}};
    for (int i = 0; i < 200; ++i)
        entries.push_back({"Kitchen/01..Sinks/Sink" + QByteArray::number(i) + ".dwg", "new"});
    servePackage(package(entries));

    ChildProcess child(childProgram(), {packageUrl(), root_, u"Kitchen"_s, u"3"_s, u"pause-at"_s, u"50"_s},
                       ChildProcess::Read::Stderr);
    std::optional<std::string> line;
    while ((line = child.readLine(30000)) && *line != "paused") {
    }
    ASSERT_EQ(line, "paused") << "the install never reached half of its extraction";
    child.kill(SIGKILL);
    const int status = child.wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(QFileInfo::exists(root_ + u"/Kitchen_tempDel"_s)) << "killed before the install committed";

    RestoreInterruptedInstalls(root_);  // what the panel does at start, before it scans

    EXPECT_EQ(library(), kOldLibrary);
    EXPECT_EQ(version(), u"2"_s);
    EXPECT_EQ(swapLeftovers(), QStringList());
}

TEST_F(PackageInstallTest, ADiskThatFillsDuringExtractionLeavesThePreviousLibrary)
{
    installOld();
    // Deflates to a few kilobytes, unpacks past the child's file size limit.
    servePackage(package({{"Kitchen/"}, {"Kitchen/01..Sinks/Huge.dwg", QByteArray(4 << 20, 'x')}}));

    ChildProcess child(childProgram(), {packageUrl(), root_, u"Kitchen"_s, u"3"_s, u"file-size-limit"_s, u"1048576"_s},
                       ChildProcess::Read::Stderr);
    std::vector<std::string> lines;
    while (std::optional<std::string> line = child.readLine(30000))
        lines.push_back(*line);
    const int status = child.wait();

    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(lines.empty());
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
        ChildProcess sample(server, {u"--make-sample"_s, data}, ChildProcess::Read::Stdout);
        const int status = sample.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ChildProcess running(server, {u"--data"_s, data, u"--listen"_s, u"127.0.0.1:0"_s}, ChildProcess::Read::Stdout);
    const std::optional<std::string> listening = running.readLine(60000);
    ASSERT_TRUE(listening && listening->rfind("listening on ", 0) == 0);
    AppSettings().setText(u"ServerRoot"_s, QString::fromStdString(listening->substr(13)));

    const ServerReply reply = FetchCatalogue();
    ASSERT_TRUE(reply.ok);
    ParseCatalogue(state_.catalogue, reply.text, root_);
    const QString name = QDir(data + u"/libraries"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).front();
    const LibraryRecord record = FindLibraryRecord(state_.catalogue, name);
    ASSERT_FALSE(record.url.isEmpty()) << name.toStdString();
    state_.pendingLibraries = QStringList{name};

    installer_.startInstall();
    installer_.waitForWorker();
    pump_.drain();

    EXPECT_EQ(milestones().back(), std::make_pair(std::uint64_t{1}, std::int64_t{1}));
    QMap<QString, QByteArray> served = Snapshot(data + u"/libraries/"_s + name);
    served.remove(u"library.ini"_s);
    EXPECT_EQ(Snapshot(root_ + u'/' + name), served);
    EXPECT_EQ(IniFile::load(versionFile()).value(u"version"_s, name), record.ver);
}

} // namespace
} // namespace blockdock::test
