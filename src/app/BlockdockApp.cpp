#include "BlockdockApp.h"

#include "BlockdockDlg.h"
#include "DisplayScale.h"
#include "HostLinkGlue.h"
#include "InstanceLock.h"
#include "LaunchRecord.h"
#include "PanelController.h"
#include "QtMessagePump.h"
#include "QtTimerService.h"
#include "RuntimeDirectory.h"
#include "Trace.h"

#include <QApplication>
#include <QScreen>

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

int CBlockdockApp::run(int argc, char** argv)
{
    // Both checks come before the toolkit starts, so a refused start needs no display.
    const QString tail = CommandLineTail(Arguments(argc, argv));
    const std::optional<QString> runtimeDir = UserRuntimeDirectory();
    if (runtimeDir && !AcquireInstanceLock(*runtimeDir))
        return 0;
    if (tail.isEmpty())
        return 0;

    // The panel computes its own scale from the screen's pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("blockdock"));
    QApplication::setOrganizationName(QStringLiteral("Tinydraft"));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        LoadDisplayScale(screen->size().width(), screen->size().height());

    const LaunchRecord record = DecodeLaunchRecord(tail, QStringLiteral(BLOCKDOCK_LAUNCH_TOKEN));

    QtMessagePump pump;
    QtTimerService timers;
    CBlockdockDlg window;
    PanelController controller(window, timers);
    PanelState& state = controller.state();
    state.hostWindow = record.hostWindow;
    state.hostOperation = record.hostOperation;
    state.startClass = record.startClass;
    state.startSearch = record.startSearch;
    window.setController(&controller);
    pump.setHandler([&](const Message& message) { return controller.handleMessage(message); });
    timers.setHandler([&](int id) { controller.handleTimer(id); });

    std::unique_ptr<HostLinkGlue> link;
    if (runtimeDir)
        link = std::make_unique<HostLinkGlue>(*runtimeDir, pump, controller);
    else
        qCWarning(lcBlockdock) << "no runtime folder: running without the host link";

    window.showPanel();
    application.exec();
    return 0;
}

} // namespace blockdock
