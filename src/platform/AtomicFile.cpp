/*
 * Replaces a file's content so that readers see either the old bytes or the new ones. A hidden,
 * uniquely named temporary is created beside the target, given the old file's mode, written in
 * full and flushed to disk, then renamed over the target. The folder is flushed last so the rename
 * itself survives a crash. Any failure before the rename deletes the temporary and returns false.
 */
#include "AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace blockdock {
namespace {

// Loops because write may store fewer bytes than asked; EINTR retries, and any other error gives
// false.
bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// A new file beside target, created 0666 so the kernel applies the umask as to any new file;
// the umask itself is process-wide and never touched.
int CreateTemporary(const QByteArray& prefix, QByteArray& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For target "/a/b.ini" the prefix is "/a/.b.ini." and a name looks like "/a/.b.ini.k3f9";
        // O_EXCL turns a name clash into EEXIST and a new attempt, and O_NOFOLLOW keeps a link
        // from being followed.
        name = prefix + QByteArray::number(random(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    // The folder to flush: "/x" gives "/", and a bare "name" gives ".".
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash == 0 ? 1 : slash);
    const QByteArray prefix = (slash < 0 ? QByteArray() : target.left(slash + 1)) + '.' + target.mid(slash + 1) + '.';

    QByteArray temp;
    const int fd = CreateTemporary(prefix, temp);
    if (fd < 0)
        return false;
    // A replaced file keeps its mode.
    struct stat existing {};
    // A failed stat means there is no old file, so the new one keeps its umask mode; the mask
    // drops the file-type bits.
    const bool modeKept = ::stat(target.constData(), &existing) != 0 || ::fchmod(fd, existing.st_mode & 07777) == 0;
    const bool ok = modeKept && WriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    // The close result is checked too, because write errors can surface there, and the rename only
    // happens after fsync.
    if (::close(fd) != 0 || !ok || ::rename(temp.constData(), target.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace blockdock
