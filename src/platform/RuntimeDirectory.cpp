#include "RuntimeDirectory.h"

#include "Trace.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace blockdock {

std::optional<QString> UserRuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    const QString dir = (xdg && *xdg) ? QFile::decodeName(xdg) + QStringLiteral("/blockdock")
                                      : QStringLiteral("/tmp/blockdock-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(dir);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        qCWarning(lcBlockdock) << "cannot create" << dir;
        return std::nullopt;
    }
    struct stat st {};
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) {
        qCWarning(lcBlockdock) << "refusing runtime folder" << dir << "not a folder of this user";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0 && chmod(native.constData(), 0700) != 0)
        return std::nullopt;
    return dir;
}

} // namespace blockdock
