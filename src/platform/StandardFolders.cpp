/*
 * Asks Qt for the user's Documents location, and reads the running program's path from
 * /proc/self/exe.
 */
#include "StandardFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <climits>
#include <unistd.h>

namespace blockdock {

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString ProgramFolder()
{
    char buffer[PATH_MAX];
    // readlink adds no terminator; the returned length alone bounds the bytes used.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return QFileInfo(QFile::decodeName(QByteArray(buffer, length))).absolutePath();
}

} // namespace blockdock
