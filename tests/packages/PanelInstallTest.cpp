// The panel controller driving the real installer: the download command through to the rescanned
// library and its tab marker, and the numeric version rule of the update command.

#include "../panel/PanelFakes.h"
#include "DataRoot.h"
#include "DisplayScale.h"
#include "InfoFiles.h"
#include "ManualMessagePump.h"
#include "PackageInstaller.h"
#include "PanelController.h"
#include "PanelIds.h"
#include "RawListener.h"
#include "Settings.h"
#include "ShowList.h"
#include "VirtualTimerService.h"
#include "../support/TempDir.h"
#include "ZipFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace blockdock::test {
namespace {

using namespace Qt::StringLiterals;

// Fixture that wires a real PackageInstaller and a local RawListener into a PanelController built
// from fakes. Members are constructed in declaration order, so scratch exists before server calls
// package(), and controller is built last from the others.
class PanelInstallTest : public testing::Test {
protected:
    // The data root is decided once per process.
    static void SetUpTestSuite()
    {
        // Static, so the temporary home outlives every test and HOME keeps pointing at a folder
        // that exists for the whole process.
        static TempDir home;
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.file(u"config"_s).toUtf8());
        // Proxy variables are cleared so no proxy setting from the environment sits between the
        // installer and the local listener.
        for (const char* proxy : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(proxy);
        QDir().mkpath(home.file(u"Documents"_s));
        LoadDisplayScale(1920, 1080);
    }

    PanelInstallTest()
    {
        // The library root is shared by the process, so each test deletes and recreates it and
        // removes the settings file to start from the same empty state.
        QDir(GetLibraryRoot()).removeRecursively();
        QDir().mkpath(GetLibraryRoot());
        QFile::remove(AppSettings().path());
        AppSettings().setInteger(u"RequestNetwork"_s, 0);
        // The handlers capture this; they are installed in the constructor body, which runs only
        // after every member, controller included, has been constructed.
        pump.setHandler([this](const Message& message) { return controller.handleMessage(message); });
        timers.setHandler([this](int id) { controller.handleTimer(id); });
        installer.watch(controller.state());
    }

    void catalogue(const QString& ver)
    {
        // One catalogue item, Kitchen, whose URL points at the local listener; ver is spliced in
        // as text so each test picks the catalogue version.
        WriteBytes(GetLibraryRoot() + u"/NewAllGalleryType.xml"_s,
                   "<root><type id=\"Rooms\"><item><name>Kitchen</name><url>"
                       + server.url(u"/packages/Kitchen.zip"_s).toUtf8() + "</url><ver>" + ver.toUtf8()
                       + "</ver><size>400</size></item></type></root>");
        ASSERT_TRUE(WriteShowList(GetLibraryRoot(), {{u"Kitchen"_s, {}}}));
    }
    void start()
    {
        // Initialise first, then let 2000 ms of virtual time run the timer-driven work before
        // opening /Kitchen and advancing again.
        controller.initialise();
        timers.advance(2000);
        controller.state().pendingOpenPath = u"/Kitchen"_s;
        controller.openPendingPath();
        timers.advance(2000);
    }
    // at(2) throws if the view holds fewer than three markers, which fails the test instead of
    // reading past the end.
    int kitchenMarker() const { return view.markers.at(2); }

    std::string package()
    {
        const QString path = scratch.file(u"made.zip"_s);
        // Two folder entries then a 2000-byte block, deflated by default; the archive bytes become
        // the listener's single 200 reply.
        WriteZip(path, {{"Kitchen/"}, {"Kitchen/Sinks/"}, {"Kitchen/Sinks/Sink.dwg", QByteArray(2000, 's')}});
        return ReadBytes(path).toStdString();
    }

    TempDir scratch;
    RawListener server{std::vector{RawListener::Reply(200, package())}};
    ManualMessagePump pump;
    VirtualTimerService timers{&pump};
    FakeView view;
    FakeHost host;
    FakePrompts prompts;
    FakeClock clock{timers};
    FakeFavourites favourites;
    FakeSearch search;
    PackageInstaller installer{pump, GetLibraryRoot()};
    FakeAds ads;
    FakeCatalogue catalogueService;
    FakeChooser chooser;
    PanelController controller{PanelPlatform{view, pump, timers, prompts, host, AppSettings(), clock},
                               PanelServices{favourites, search, installer, ads, catalogueService, chooser}};
};

TEST_F(PanelInstallTest, TheDownloadCommandInstallsAndTheTabShowsTheLibrary)
{
    catalogue(u"3"_s);
    start();
    ASSERT_EQ(kitchenMarker(), kMarkerNotDownloaded);
    EXPECT_TRUE(view.isControlVisible(kDownloadLibraryButton));

    // The worker is joined before timers advance, so the completion it posts is waiting when 1000
    // ms of virtual time is pumped.
    controller.handleCommand(kDownloadLibraryButton);
    installer.waitForWorker();
    timers.advance(1000);

    EXPECT_EQ(controller.state().downloadState, 2);
    EXPECT_TRUE(controller.state().pendingLibraries.isEmpty());
    EXPECT_EQ(kitchenMarker(), kMarkerNormal);
    EXPECT_EQ(controller.state().categoryCount, 1) << "the tab shows the installed category";
    EXPECT_EQ(InstalledLibraryVersion(u"Kitchen"_s), 3);
    // downloadState returns to 0 only after further virtual time.
    timers.advance(3000);
    EXPECT_EQ(controller.state().downloadState, 0);
}

TEST_F(PanelInstallTest, VersionsCompareAsNumbers)
{
    // Catalogue "9" against installed "12": compared as text "12" sorts before "9", compared as
    // numbers 12 > 9, so no update is due.
    catalogue(u"9"_s);
    QDir().mkpath(GetLibraryRoot() + u"/Kitchen/Sinks"_s);
    WriteBytes(GetLibraryRoot() + u"/Kitchen/Sinks/Old.dwg"_s, QByteArray(2000, 'o'));
    ASSERT_TRUE(SetInstalledLibraryVersion(u"Kitchen"_s, u"12"_s));
    start();

    EXPECT_EQ(kitchenMarker(), kMarkerNormal);
    EXPECT_FALSE(controller.state().updateAvailable);
    controller.handleCommand(kUpdateNowButton);
    installer.waitForWorker();
    timers.advance(1000);
    // Zero connections proves the update command downloaded nothing.
    EXPECT_EQ(server.connections(), 0) << "\"12\" is not older than \"9\"";
    EXPECT_EQ(InstalledLibraryVersion(u"Kitchen"_s), 12);
}

} // namespace
} // namespace blockdock::test
