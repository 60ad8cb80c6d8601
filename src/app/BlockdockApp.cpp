#include "BlockdockApp.h"

#include "BlockdockDlg.h"
#include "DisplayScale.h"
#include "HostLinkGlue.h"
#include "InstanceLock.h"
#include "LaunchRecord.h"
#include "Bitmaps.h"
#include "CatalogueRefreshService.h"
#include "CloudFavourites.h"
#include "DataRoot.h"
#include "FindAd.h"
#include "InstallSwap.h"
#include "LibraryAds.h"
#include "LegacyUpload.h"
#include "OnlineSearch.h"
#include "PackageInstaller.h"
#include "PanelClock.h"
#include "PanelController.h"
#include "QtMessagePump.h"
#include "QtTranslations.h"
#include "QtTimerService.h"
#include "search/SearchListCtrl.h"
#include "RuntimeDirectory.h"
#include "Settings.h"
#include "Timeouts.h"
#include "controls/SkinImages.h"
#include "SkinPromptService.h"
#include "chooser/SkinLibraryChooser.h"
#include "favourites/SkinFavouritesDialogs.h"
#include "Trace.h"

#include <QApplication>
#include <QScreen>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace blockdock {
namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int CBlockdockApp::run(int argc, char** argv, const MessageHook& hook)
{
    // The host may close the pipe our output goes to and keep us running; a write must not kill us.
    std::signal(SIGPIPE, SIG_IGN);
    // Both checks come before the toolkit starts, so a refused start needs no display.
    const QString tail = CommandLineTail(Arguments(argc, argv));
    // Without the lock a second panel could share the data tree: no lock, no panel.
    const std::optional<QString> runtimeDir = UserRuntimeDirectory();
    if (!runtimeDir || !AcquireInstanceLock(*runtimeDir)) {
        if (!runtimeDir)
            std::fprintf(stderr, "blockdock: no private runtime folder for the instance lock\n");
        return 0;
    }
    if (tail.isEmpty())
        return 0;

    // The panel computes its own scale from the screen's pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("blockdock"));
    QApplication::setOrganizationName(QStringLiteral("Tinydraft"));
    (void)InstallQtChineseTranslations(application);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        LoadDisplayScale(screen->size().width(), screen->size().height());
    LoadSkinImages(SkinImagesPath());
    if (SkinImages().isNull())
        qWarning("blockdock: cannot read the skin pictures %s", qUtf8Printable(SkinImagesPath()));
    QApplication::setWindowIcon(WindowIcon());

    const LaunchRecord record = DecodeLaunchRecord(tail, QStringLiteral(BLOCKDOCK_LAUNCH_TOKEN));

    QtMessagePump pump;
    QtTimerService timers;
    CBlockdockDlg window(pump);
    HostLinkGlue link(runtimeDir, pump);
    SkinPromptService prompts(&window);
    SkinFavouritesDialogs favouriteDialogs(&window, AppSettings());
    SystemPanelClock clock;
    CloudFavourites favourites(pump, window, timers, prompts, favouriteDialogs, clock, GetLibraryRoot());
    OnlineSearch search(pump, window, GetLibraryRoot());
    search.setList(window.searchList());
    PackageInstaller packages(pump, GetLibraryRoot());
    LibraryAds ads(GetLibraryRoot(), pump);
    CatalogueRefreshService catalogue(timers, GetLibraryRoot());
    SkinLibraryChooser chooser(&window, catalogue, GetLibraryRoot());
    PanelController controller(PanelPlatform{window, pump, timers, prompts, link, AppSettings(), clock},
                               PanelServices{favourites, search, packages, ads, catalogue, chooser});
    PanelState& state = controller.state();
    chooser.useCatalogue(state.catalogue);
    state.hostWindow = record.hostWindow;
    state.hostOperation = record.hostOperation;
    state.startClass = record.startClass;
    state.startSearch = record.startSearch;
    packages.watch(state);
    favourites.attach(state, controller.hostRequests(), controller);
    search.watch(state);
    window.setController(&controller, &search);
    window.setAdTileSource([&]() -> std::optional<CBlockdockDlg::AdTile> {
        FoundAd found = FindAdForCurrentLibrary(ads, controller.state());
        if (!found.tile)
            return std::nullopt;
        return CBlockdockDlg::AdTile{found.ad.name, found.ad.image};
    });
    pump.setHandler([&](const Message& message) -> std::int64_t {
        if (hook && hook(message, controller, window, timers, link.link()))
            return 0;
        if (message.id == UM_THUMBNAIL_READY) {
            if (message.wParam == 1)
                window.thumbnailReady(static_cast<int>(message.lParam));
            return 0;
        }
        const std::int64_t result = controller.handleMessage(message);
        // A tile that stays may have a new picture or caption.
        if (message.id == UM_ADS_REFRESHED)
            window.refreshAdTile();
        return result;
    });
    timers.setHandler([&](int id) { controller.handleTimer(id); });
    link.setCopyDataHandler([&](std::uint32_t code, const QString& text) { return controller.handleCopyData(code, text); });

    // Before the scan, which would create an empty folder where a library is swapped out.
    RestoreInterruptedInstalls(GetLibraryRoot());
    RestoreLegacyFavourites(GetLibraryRoot());
    {
        // A server that does not answer must not keep the window from appearing; the refresh
        // worker fetches the catalogue again later.
        const CallTimeLimit beforeWindow(kBeforeWindowCallLimit);
        controller.initialise();
    }
    // The host may end the panel while the chooser of the first start is open.
    if (!window.quitRequested()) {
        window.showPanel();
        application.exec();
    }

    // Workers may still wait on the network or unpack a package. The run ends now all the same,
    // as a process ends with its threads: a host that starts the panel again must not find this
    // one still holding the instance lock. What they write is renamed into place whole, and an
    // interrupted install is restored at the next start.
    link.close();
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace blockdock
