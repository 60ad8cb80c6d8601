#include "ExtractZip.h"

#include "FileOps.h"
#include "Message.h"
#include "MessagePump.h"
#include "Trace.h"
#include "ZipEntryName.h"
#include "ZipEntryPath.h"

#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace blockdock {
namespace {

// Large enough that a package of hundreds of MB streams in few system calls; never a whole entry.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kNameBufferSize = 65536;  // the longest name the format can hold

struct ArchiveCloser {
    void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

Archive OpenArchive(const QString& path)
{
    zlib_filefunc64_def files;
    fill_fopen64_filefunc(&files);
    return Archive(unzOpen2_64(QFile::encodeName(path).constData(), &files));
}

// Unix "version made by" with the link type in the high half of the external attributes.
bool IsSymbolicLink(const unz_file_info64& info)
{
    constexpr unsigned long kUnixHost = 3;
    return (info.version >> 8) == kUnixHost && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

// The entry's date is local time.
void StampTimes(int fd, const tm_unz& date)
{
    std::tm local{};
    local.tm_year = static_cast<int>(date.tm_year) - 1900;
    local.tm_mon = static_cast<int>(date.tm_mon);
    local.tm_mday = static_cast<int>(date.tm_mday);
    local.tm_hour = static_cast<int>(date.tm_hour);
    local.tm_min = static_cast<int>(date.tm_min);
    local.tm_sec = static_cast<int>(date.tm_sec);
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1))
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    futimens(fd, times);
}

// Existing files are replaced; a symbolic link in their place is not followed, and a FIFO fails
// instead of blocking.
int CreateOutputFile(const QByteArray& path)
{
    int fd;
    do
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void MakeParents(const QString& path)
{
    const QString parent = QFileInfo(path).path();
    if (!MakeDirs(parent))
        std::printf("couldn't create directory %s\n", QFile::encodeName(parent).constData());
}

enum class Copy { Done, Stop };

class Extraction {
public:
    Extraction(void* archive, char* buffer, MessagePump* progress) : archive_(archive), buffer_(buffer), progress_(progress) {}

    // Stop ends the extraction after this entry.
    Copy entry(const unz_file_info64& info, const QString& name, const QString& destDir);
    void reportProgress(std::int64_t percent);
    bool complete() const { return complete_; }
    void fail() { complete_ = false; }

private:
    Copy folder(const QString& path, const QByteArray& shown);
    Copy file(const unz_file_info64& info, const QString& path, const QByteArray& shown);
    Copy copy(const unz_file_info64& info, int fd);

    void* archive_;
    char* buffer_;
    MessagePump* progress_;
    std::int64_t lastPercent_ = -1;
    bool complete_ = true;
};

Copy Extraction::entry(const unz_file_info64& info, const QString& name, const QString& destDir)
{
    const ZipEntryTarget target = ResolveZipEntry(destDir, name);
    if (target.kind == ZipEntryTarget::Kind::Refused || IsSymbolicLink(info)) {
        qCDebug(lcBlockdock) << "zip entry skipped:" << name;
        return Copy::Done;
    }
    const QByteArray shown = name.toUtf8();
    if (target.kind == ZipEntryTarget::Kind::Folder)
        return folder(target.path, shown);
    return file(info, target.path, shown);
}

Copy Extraction::folder(const QString& path, const QByteArray& shown)
{
    std::printf("creating directory: %s\n", shown.constData());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) != 0 && errno == ENOENT) {
        MakeParents(path);
        ::mkdir(native.constData(), 0777);
    }
    if (!QFileInfo(path).isDir())
        complete_ = false;
    return Copy::Done;
}

Copy Extraction::file(const unz_file_info64& info, const QString& path, const QByteArray& shown)
{
    const int opened = unzOpenCurrentFilePassword(archive_, nullptr);
    if (opened != UNZ_OK) {
        std::printf("error %d with zipfile in unzOpenCurrentFilePassword\n", opened);
        unzCloseCurrentFile(archive_);
        complete_ = false;
        return Copy::Stop;
    }
    const QByteArray native = QFile::encodeName(path);
    int fd = CreateOutputFile(native);
    if (fd < 0 && errno == ENOENT) {
        MakeParents(path);
        fd = CreateOutputFile(native);
    }
    Copy result = Copy::Done;
    if (fd < 0) {
        std::printf("error opening %s\n", shown.constData());
        complete_ = false;
    } else {
        std::printf(" extracting: %s\n", shown.constData());
        result = copy(info, fd);
    }
    const int closed = unzCloseCurrentFile(archive_);
    if (result == Copy::Done && closed != UNZ_OK) {
        // A checksum mismatch shows here, after the last byte.
        std::printf("error %d with zipfile in unzCloseCurrentFile\n", closed);
        complete_ = false;
        return Copy::Stop;
    }
    return result;
}

Copy Extraction::copy(const unz_file_info64& info, int fd)
{
    ZPOS64_T total = 0;
    for (;;) {
        const int read = unzReadCurrentFile(archive_, buffer_, static_cast<unsigned>(kBufferSize));
        if (read < 0) {
            std::printf("error %d with zipfile in unzReadCurrentFile\n", read);
            break;
        }
        if (read == 0) {
            // The checksum is only checked when the declared size was reached, so a stream that
            // ends early would pass unnoticed.
            if (total != info.uncompressed_size) {
                std::printf("error %d with zipfile in unzReadCurrentFile\n", UNZ_BADZIPFILE);
                break;
            }
            StampTimes(fd, info.tmu_date);
            if (::close(fd) != 0) {
                std::printf("error in writing extracted file\n");
                complete_ = false;
                return Copy::Stop;
            }
            return Copy::Done;
        }
        if (!WriteAll(fd, buffer_, static_cast<std::size_t>(read))) {
            std::printf("error in writing extracted file\n");
            break;
        }
        // minizip hands out no more than the declared size, so an entry that holds more stops
        // there and fails its checksum at close: the space check's sum of sizes holds.
        total += static_cast<ZPOS64_T>(read);
    }
    ::close(fd);
    complete_ = false;
    return Copy::Stop;
}

void Extraction::reportProgress(std::int64_t percent)
{
    if (!progress_ || percent == lastPercent_)
        return;
    lastPercent_ = percent;
    progress_->post(Message{UM_DOWNLOAD_PROGRESS, 100, percent});
}

} // namespace

ExtractResult ExtractZip(const QString& zipPath, const QString& destDir, MessagePump* progressWindow)
{
    Archive archive = OpenArchive(zipPath);
    if (!archive)
        archive = OpenArchive(zipPath + QStringLiteral(".zip"));
    if (!archive)
        return {};
    MakeDirs(destDir);
    if (!QFileInfo(destDir).isDir())
        return {};

    ExtractResult result{true, true};
    unz_global_info64 global{};
    if (const int status = unzGetGlobalInfo64(archive.get(), &global); status != UNZ_OK) {
        std::printf("error %d with zipfile in unzGetGlobalInfo \n", status);
        result.complete = false;
    }
    const ZPOS64_T count = global.number_entry;
    if (count == 0) {
        std::fflush(stdout);
        return result;
    }

    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    std::vector<char> nameBytes(kNameBufferSize);
    std::vector<char> extraBytes(kNameBufferSize);
    if (!buffer) {
        std::printf("Error allocating memory\n");
        std::fflush(stdout);
        return {true, false};
    }
    Extraction extraction(archive.get(), buffer.get(), progressWindow);
    for (ZPOS64_T i = 0; i < count; ++i) {
        unz_file_info64 info{};
        const int status = unzGetCurrentFileInfo64(archive.get(), &info, nameBytes.data(), static_cast<uLong>(nameBytes.size()),
                                                   extraBytes.data(), static_cast<uLong>(extraBytes.size()), nullptr, 0);
        if (status != UNZ_OK) {
            std::printf("error %d with zipfile in unzGetCurrentFileInfo\n", status);
            extraction.fail();
            break;
        }
        const QByteArray raw(nameBytes.data(), static_cast<qsizetype>(std::min<uLong>(info.size_filename, kNameBufferSize)));
        const QByteArray extra(extraBytes.data(), static_cast<qsizetype>(std::min<uLong>(info.size_file_extra, kNameBufferSize)));
        const QString name = DecodeZipEntryName(raw, (info.flag & kZipUtf8Flag) != 0, extra);
        if (extraction.entry(info, name, destDir) == Copy::Stop)
            break;
        if (i + 1 < count) {
            const int moved = unzGoToNextFile(archive.get());
            extraction.reportProgress(static_cast<std::int64_t>(i * 100 / count));
            if (moved != UNZ_OK) {
                std::printf("error %d with zipfile in unzGoToNextFile\n", moved);
                extraction.fail();
                break;
            }
        }
    }
    result.complete = result.complete && extraction.complete();
    std::fflush(stdout);
    return result;
}

std::optional<std::uint64_t> DeclaredUnpackedSize(const QString& zipPath)
{
    const Archive archive = OpenArchive(zipPath);
    if (!archive)
        return std::nullopt;
    std::uint64_t total = 0;
    for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(archive.get())) {
        unz_file_info64 info{};
        if (status != UNZ_OK || unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return std::nullopt;
        // Saturates rather than wraps, so lying sizes cannot add up to a small number.
        total = info.uncompressed_size > UINT64_MAX - total ? UINT64_MAX : total + info.uncompressed_size;
    }
    return total;
}

} // namespace blockdock
