/*
 * Gives minizip a table of file functions that read an archive through one 64 KiB window per open
 * file. Open opens the file read-only and records its size. Read copies bytes from the window and
 * refills it with pread at the current position. Seek and Tell only change or report a stored
 * position. Close closes the descriptor and frees the state. OpenBufferedZip passes the table to
 * unzOpen2_64, which hands the pointer that Open returns to every later call.
 */
#include "BufferedZip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace blockdock::server {
namespace {

// position is the logical read point that Seek sets. The window holds windowLength bytes starting
// at file offset windowStart. failed remembers a read error for Error to report.
struct BufferedFile {
    int fd = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    std::uint64_t windowStart = 0;  // file offset of window[0]
    std::size_t windowLength = 0;
    static constexpr std::size_t kWindow = 64 << 10;
    // The buffer is left uninitialised; Read only copies from its first windowLength bytes, which
    // pread has filled.
    std::unique_ptr<char[]> window = std::make_unique_for_overwrite<char[]>(kWindow);
    bool failed = false;
};

voidpf Open(voidpf, const void* path, int mode)
{
    // Any mode other than plain reading returns nullptr, so minizip's open fails and Write never
    // receives a stream to write to.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const int fd = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    auto* file = new BufferedFile;
    file->fd = fd;
    // The size is taken once, at open; Read stops at this size even if the file later changes.
    file->size = static_cast<std::uint64_t>(status.st_size);
    return file;
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& file = *static_cast<BufferedFile*>(stream);
    auto* out = static_cast<char*>(buffer);
    uLong done = 0;
    // Example: the window covers 0 to 65536, position is 65530 and 10 bytes are asked for. Six
    // bytes come from the window, then the loop refills it with pread at 65536 and copies the
    // other 4.
    while (done < size && file.position < file.size) {
        const bool inWindow = file.position >= file.windowStart && file.position < file.windowStart + file.windowLength;
        if (!inWindow) {
            const ssize_t got = ::pread(file.fd, file.window.get(), BufferedFile::kWindow, static_cast<off_t>(file.position));
            // A return of 0 (end of file before the recorded size) stops without setting failed;
            // only a negative return marks an error. Either way the short count returned tells
            // minizip it got less.
            if (got <= 0) {
                file.failed = got < 0;
                break;
            }
            file.windowStart = file.position;
            file.windowLength = static_cast<std::size_t>(got);
        }
        // The inWindow test above, or the refill just done, guarantees that offset lies inside the
        // filled part of the window.
        const auto offset = static_cast<std::size_t>(file.position - file.windowStart);
        const std::size_t n = std::min<std::size_t>(size - done, file.windowLength - offset);
        std::memcpy(out + done, file.window.get() + offset, n);
        done += n;
        file.position += n;
    }
    return done;
}

uLong Write(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T Tell(voidpf, voidpf stream)
{
    return static_cast<BufferedFile*>(stream)->position;
}

// Seeking only sets position, with no system call and no bounds check. A position at or past size
// makes the next Read return 0.
long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& file = *static_cast<BufferedFile*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        file.position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        file.position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        file.position = file.size + offset;
        return 0;
    default:
        return -1;
    }
}

int Close(voidpf, voidpf stream)
{
    auto* file = static_cast<BufferedFile*>(stream);
    // Closing frees the BufferedFile that Open allocated and passes on close's status.
    const int status = ::close(file->fd);
    delete file;
    return status;
}

int Error(voidpf, voidpf stream)
{
    return static_cast<BufferedFile*>(stream)->failed ? 1 : 0;
}

}  // namespace

unzFile OpenBufferedZip(const std::filesystem::path& path)
{
    // The final nullptr is the opaque pointer that minizip passes as the first argument to each
    // function; the functions here ignore it.
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, nullptr};
    return unzOpen2_64(path.c_str(), &functions);
}

}  // namespace blockdock::server
