#pragma once
// Steps of the end-to-end tests that take both the host and the display.

#include "HostSession.h"
#include "VirtualDisplay.h"

#include <QRect>
#include <QString>
#include <QStringList>

namespace blockdock::test {

// Presses "下载图库" of the panel's library tab once the panel offers it and no tab rebuild is due,
// and waits up to 30 s for the library to be installed at libraryFolder. Its categories, sorted;
// none when it never came.
QStringList DownloadShownLibrary(HostSession& host, WindowHandle hostWindow, VirtualDisplay& display, const QRect& panel,
                                 const QString& libraryFolder);

// Waits for a library tab with no tab rebuild due (a rebuild reselects the library and would end
// the search), clicks the box that opens the search, waits for search mode and types text.
// False when the panel never reached either state.
bool TypeIntoSearchBox(HostSession& host, WindowHandle hostWindow, VirtualDisplay& display, const QRect& panel, const QString& text);

} // namespace blockdock::test
