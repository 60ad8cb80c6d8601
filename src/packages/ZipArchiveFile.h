#pragma once
// minizip handles on one archive file that read through pread on a descriptor they share, each
// with a read-ahead buffer of its own. minizip reads the central directory a few bytes at a time
// and seeks before every read, which empties a stdio buffer each time; here a seek costs nothing
// and the directory is read in large blocks. Several handles may read on several threads at once.

#include <QString>

#include <cstddef>
#include <memory>

namespace blockdock {

struct ZipHandleCloser {
    void operator()(void* handle) const;
};
// An unzFile.
using ZipHandle = std::unique_ptr<void, ZipHandleCloser>;

class ZipArchiveFile {
public:
    // Opens path for reading; a folder, a pipe or a device is no archive file.
    explicit ZipArchiveFile(const QString& path);
    ~ZipArchiveFile();
    ZipArchiveFile(const ZipArchiveFile&) = delete;
    ZipArchiveFile& operator=(const ZipArchiveFile&) = delete;

    bool isOpen() const { return source_.fd >= 0; }

    // A new minizip handle at the first entry; null when the file is no zip archive. readAhead is
    // the bytes each small read fetches at once. The handle must not outlive this object.
    ZipHandle openHandle(std::size_t readAhead) const;

    struct Source {
        int fd = -1;
        long long size = 0;
    };

private:
    Source source_;
};

} // namespace blockdock
