#include "ServerRoot.h"

#include "Settings.h"

namespace blockdock {

QString ServerRoot()
{
    QString root = AppSettings().text(QStringLiteral("ServerRoot"), QString::fromLatin1(kDefaultServerRoot));
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

} // namespace blockdock
