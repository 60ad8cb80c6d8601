/*
 * Takes a non-blocking exclusive flock on instance.lock in the runtime folder, and keeps the
 * descriptor open so the lock lasts until the process exits.
 */
#include "InstanceLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace blockdock {

bool AcquireInstanceLock(const QString& runtimeDir)
{
    const QByteArray path = QFile::encodeName(runtimeDir + QStringLiteral("/instance.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // LOCK_NB makes a second instance fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // fd stays open on purpose
}

} // namespace blockdock
