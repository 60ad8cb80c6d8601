/*
 * Hands an address to the desktop's URL opener only after it parses strictly, uses http or https,
 * and names a host.
 */
#include "ShellOpen.h"

#include "Trace.h"

#include <QDesktopServices>
#include <QUrl>

namespace blockdock {

bool OpenAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        qCWarning(lcBlockdock) << "refusing to open" << address;
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace blockdock
