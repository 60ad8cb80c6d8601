#include "RuntimeDirectory.h"

#include "Trace.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace blockdock {
namespace {

// The folder, created 0700 when missing; none when it is not a real folder of this user that
// only the user can reach.
std::optional<QString> PrivateFolder(const QString& dir)
{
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

} // namespace

std::optional<QString> UserRuntimeDirectory()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) {
        if (std::optional<QString> dir = PrivateFolder(QFile::decodeName(xdg) + QStringLiteral("/blockdock")))
            return dir;
    }
    return PrivateFolder(QStringLiteral("/tmp/blockdock-%1").arg(getuid()));
}

} // namespace blockdock
