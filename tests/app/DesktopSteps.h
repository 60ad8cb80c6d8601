#pragma once
// Steps of the end-to-end tests that take both the host and the display.

#include "HostSession.h"
#include "VirtualDisplay.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace blockdock::test {

// Presses "下载图库" of the panel's library tab once the panel offers it, and waits up to 30 s for
// the library to be installed at libraryFolder. Its categories, sorted; none when it never came.
QStringList DownloadShownLibrary(HostSession& host, WindowHandle hostWindow, VirtualDisplay& display, const QRect& panel,
                                 const QString& libraryFolder);

} // namespace blockdock::test
