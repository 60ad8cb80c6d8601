/*
 * Drives the panel as a user would: each step polls the panel's report until it is in the needed
 * state and no tab rebuild is due, then clicks at a fixed offset inside the panel rectangle.
 */
#include "DesktopSteps.h"

#include <QDir>
#include <QThread>

namespace blockdock::test {

QStringList DownloadShownLibrary(HostSession& host, WindowHandle hostWindow, VirtualDisplay& display, const QRect& panel,
                                 const QString& libraryFolder)
{
    if (!WaitForReport(host, hostWindow, [](const PanelReport& r) { return r.downloadButton && !r.tabsRebuildDue; }))
        return {};
    display.click(OnPanel(panel, 387, 282));
    const auto categories = [&libraryFolder] { return QDir(libraryFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); };
    // Polls every 100 ms for at most 300 tries, about 30 s, until the library folder has a
    // subfolder.
    for (int attempt = 0; attempt < 300 && categories().isEmpty(); ++attempt)
        QThread::msleep(100);
    return categories();
}

bool TypeIntoSearchBox(HostSession& host, WindowHandle hostWindow, VirtualDisplay& display, const QRect& panel, const QString& text)
{
    // currentTab of at least 2 counts as a library tab.
    if (!WaitForReport(host, hostWindow, [](const PanelReport& r) { return r.currentTab >= 2 && !r.tabsRebuildDue; }))
        return false;
    display.click(OnPanel(panel, 60, 53));
    if (!WaitForReport(host, hostWindow, [](const PanelReport& r) { return r.searching; }))
        return false;
    display.type(text);
    return true;
}

} // namespace blockdock::test
