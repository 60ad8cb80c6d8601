/*
 * Gives minizip read-only file functions over one descriptor opened once. Each handle from
 * openHandle reads with pread at its own position, so handles never share a file offset.
 * OpenStream builds a Stream for each handle from the request passed through opaque. ReadStream
 * serves small reads from a read-ahead buffer and sends large ones straight into the caller's
 * buffer. CloseStream frees the Stream.
 */
#include "ZipArchiveFile.h"

#include <QFile>

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace blockdock {
namespace {

struct OpenRequest {
    const ZipArchiveFile::Source* source;
    std::size_t readAhead;
};

// One handle's view of the file: its position and what it read ahead.
struct Stream {
    const ZipArchiveFile::Source* source = nullptr;
    ZPOS64_T position = 0;
    std::vector<char> ahead;
    ZPOS64_T aheadStart = 0;
    std::size_t aheadSize = 0;
    bool failed = false;
};

// Returns true with got < size only at end of file. On a read error it returns false, and got
// still counts the bytes read before the error. EINTR is retried.
bool ReadAt(int fd, char* into, std::size_t size, ZPOS64_T offset, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t read = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return true;
}

voidpf OpenStream(voidpf opaque, const void*, int mode)
{
    // Any mode but plain read gives null, so unzOpen2_64 fails and nothing is ever written.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    const auto& request = *static_cast<const OpenRequest*>(opaque);
    auto* stream = new Stream;
    stream->source = request.source;
    stream->ahead.resize(request.readAhead);
    return stream;
}

uLong ReadStream(voidpf, voidpf opaque, void* buffer, uLong size)
{
    auto& stream = *static_cast<Stream*>(opaque);
    auto* into = static_cast<char*>(buffer);
    std::size_t done = 0;
    // What the read-ahead holds first.
    if (stream.position >= stream.aheadStart && stream.position < stream.aheadStart + stream.aheadSize) {
        const std::size_t from = static_cast<std::size_t>(stream.position - stream.aheadStart);
        done = std::min<std::size_t>(size, stream.aheadSize - from);
        std::memcpy(into, stream.ahead.data() + from, done);
    }
    std::size_t got = 0;
    // With a 64-byte buffer, a 4096-byte request bypasses it. A 30-byte request with nothing
    // buffered refills 64 bytes at the current position and copies 30.
    if (done < size && size - done >= stream.ahead.size()) {
        // Large reads, the compressed data, go straight to the caller.
        if (!ReadAt(stream.source->fd, into + done, size - done, stream.position + done, got))
            stream.failed = true;
        done += got;
    } else if (done < size) {
        const ZPOS64_T start = stream.position + done;
        stream.aheadSize = 0;
        if (!ReadAt(stream.source->fd, stream.ahead.data(), stream.ahead.size(), start, got))
            stream.failed = true;
        stream.aheadStart = start;
        stream.aheadSize = got;
        // Near end of file, got can be short, so fewer than size bytes are returned and minizip
        // sees a short read.
        const std::size_t more = std::min<std::size_t>(size - done, got);
        std::memcpy(into + done, stream.ahead.data(), more);
        done += more;
    }
    // The position advances only by the bytes actually delivered.
    stream.position += done;
    return static_cast<uLong>(done);
}

uLong WriteStream(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T TellStream(voidpf, voidpf opaque)
{
    return static_cast<Stream*>(opaque)->position;
}

long SeekStream(voidpf, voidpf opaque, ZPOS64_T offset, int origin)
{
    auto& stream = *static_cast<Stream*>(opaque);
    // The position is never checked against size. Reads past the end return zero bytes, because
    // pread reports end of file there.
    const auto size = static_cast<ZPOS64_T>(stream.source->size);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream.position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = size;
        break;
    default:
        return -1;
    }
    // minizip passes negative offsets from the end as wrapped unsigned values.
    stream.position = base + offset;
    return 0;
}

int CloseStream(voidpf, voidpf opaque)
{
    delete static_cast<Stream*>(opaque);
    return 0;
}

int StreamError(voidpf, voidpf opaque)
{
    // failed stays set once any read of this handle has failed.
    return static_cast<Stream*>(opaque)->failed ? 1 : 0;
}

} // namespace

void ZipHandleCloser::operator()(void* handle) const
{
    unzClose(handle);
}

ZipArchiveFile::ZipArchiveFile(const QString& path)
{
    int fd;
    // O_NONBLOCK keeps opening a FIFO from blocking; fstat then rejects anything that is not a
    // regular file.
    do
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // On failure the descriptor stays -1 and the size is 0 from the zeroed info.
    source_ = {fd, static_cast<long long>(info.st_size)};
}

ZipArchiveFile::~ZipArchiveFile()
{
    // Streams keep a pointer to source_, so every handle from openHandle has to be closed before
    // this object is destroyed.
    if (source_.fd >= 0)
        ::close(source_.fd);
}

ZipHandle ZipArchiveFile::openHandle(std::size_t readAhead) const
{
    if (!isOpen())
        return nullptr;
    // Read by OpenStream alone, while unzOpen2_64 runs; every later call goes by the stream.
    OpenRequest request{&source_, std::max<std::size_t>(readAhead, 64)};
    // The read-ahead is at least 64 bytes, so a readAhead of 0 still gets a buffer.
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &OpenStream;
    functions.zread_file = &ReadStream;
    // Never called, because OpenStream refuses any mode that writes.
    functions.zwrite_file = &WriteStream;
    functions.ztell64_file = &TellStream;
    functions.zseek64_file = &SeekStream;
    functions.zclose_file = &CloseStream;
    functions.zerror_file = &StreamError;
    functions.opaque = &request;
    // The empty path is not used: OpenStream takes its file from the request passed as opaque.
    return ZipHandle(unzOpen2_64("", &functions));
}

} // namespace blockdock
