#include "ExtractZip.h"

#include "FileOps.h"
#include "Message.h"
#include "MessagePump.h"
#include "Trace.h"
#include "UsableCores.h"
#include "ZipArchiveFile.h"
#include "ZipEntryName.h"
#include "ZipEntryPath.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <minizip/unzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace blockdock {
namespace {

// Large enough that a package of hundreds of MB streams in few system calls; never a whole entry.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kNameBufferSize = 65536;  // the longest name the format can hold
// The directory is read in blocks of this size; a worker's handle reads an entry's headers so.
constexpr std::size_t kDirectoryReadAhead = 64 * 1024;
constexpr std::size_t kEntryReadAhead = 8 * 1024;
// The walk runs ahead of the workers by up to this many entries, or names of this many bytes
// (names may be long), and goes on once the workers have taken half of them: waking it for
// every entry would cost more than the entry.
constexpr std::size_t kQueuedEntries = 2048;
constexpr qsizetype kQueuedNameBytes = 4 << 20;

// Unix "version made by" with the link type in the high half of the external attributes.
bool IsSymbolicLink(const unz_file_info64& info)
{
    return IsMadeOnUnix(info.version) && S_ISLNK(static_cast<mode_t>(info.external_fa >> 16));
}

// The entry's date is local time. mktime would look at the time zone file again for every
// entry; localtime_r reads it once.
std::optional<std::time_t> LocalTimeToUtc(const tm_unz& date)
{
    std::tm fields{};
    fields.tm_year = static_cast<int>(date.tm_year) - 1900;
    fields.tm_mon = static_cast<int>(date.tm_mon);
    fields.tm_mday = static_cast<int>(date.tm_mday);
    fields.tm_hour = static_cast<int>(date.tm_hour);
    fields.tm_min = static_cast<int>(date.tm_min);
    fields.tm_sec = static_cast<int>(date.tm_sec);
    const std::time_t asUtc = ::timegm(&fields);
    if (asUtc == static_cast<std::time_t>(-1))
        return std::nullopt;
    // The zone's offset at the guessed instant, and again at the corrected one, which settles
    // times near a change of daylight saving as mktime does.
    std::time_t guess = asUtc;
    for (int i = 0; i < 2; ++i) {
        std::tm local{};
        if (!::localtime_r(&guess, &local))
            return std::nullopt;
        guess = asUtc - local.tm_gmtoff;
    }
    return guess;
}

void StampTimes(int fd, const tm_unz& date)
{
    const std::optional<std::time_t> seconds = LocalTimeToUtc(date);
    if (!seconds)
        return;
    const timespec times[2] = {{0, UTIME_OMIT}, {*seconds, 0}};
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

// One file entry to write: where its header is in the central directory, and what it said.
struct FileJob {
    ZPOS64_T directoryOffset = 0;
    QString path;
    QByteArray shown;
    ZPOS64_T size = 0;
    tm_unz date{};
};

// Writes file entries through its own archive handle and buffer.
class EntryWriter {
public:
    EntryWriter(void* archive, char* buffer) : archive_(archive), buffer_(buffer) {}

    // Stop ends the extraction. The handle must stand at the job's entry, or positioned says to
    // move it there first.
    Copy write(const FileJob& job, bool positioned);
    bool complete() const { return complete_; }

private:
    Copy copy(const FileJob& job, int fd);

    void* archive_;
    char* buffer_;
    bool complete_ = true;
};

Copy EntryWriter::write(const FileJob& job, bool positioned)
{
    if (!positioned) {
        if (const int moved = unzSetOffset64(archive_, job.directoryOffset); moved != UNZ_OK) {
            std::printf("error %d with zipfile in unzGetCurrentFileInfo\n", moved);
            complete_ = false;
            return Copy::Stop;
        }
    }
    const int opened = unzOpenCurrentFilePassword(archive_, nullptr);
    if (opened != UNZ_OK) {
        std::printf("error %d with zipfile in unzOpenCurrentFilePassword\n", opened);
        unzCloseCurrentFile(archive_);
        complete_ = false;
        return Copy::Stop;
    }
    const QByteArray native = QFile::encodeName(job.path);
    int fd = CreateOutputFile(native);
    if (fd < 0 && errno == ENOENT) {
        MakeParents(job.path);
        fd = CreateOutputFile(native);
    }
    Copy result = Copy::Done;
    if (fd < 0) {
        std::printf("error opening %s\n", job.shown.constData());
        complete_ = false;
    } else {
        std::printf(" extracting: %s\n", job.shown.constData());
        result = copy(job, fd);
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

Copy EntryWriter::copy(const FileJob& job, int fd)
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
            if (total != job.size) {
                std::printf("error %d with zipfile in unzReadCurrentFile\n", UNZ_BADZIPFILE);
                break;
            }
            StampTimes(fd, job.date);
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

struct Buffer {
    explicit Buffer() : bytes(new (std::nothrow) char[kBufferSize]) {}
    std::unique_ptr<char[]> bytes;
};

// The entries in archive order, their progress, and the workers that write file entries side by
// side. The calling thread walks the central directory once and makes folders itself; with one
// thread it writes the files too, in order, exactly as a plain loop would.
class Extraction {
public:
    Extraction(const ZipArchiveFile& file, void* archive, ZPOS64_T count, MessagePump* progress)
        : file_(file), archive_(archive), count_(count), progress_(progress) {}

    // False when not even the calling thread's buffer could be had.
    bool run(unsigned threads, const QString& destDir);
    bool complete() const { return complete_; }

private:
    bool walk(const QString& destDir, EntryWriter* inline_);
    void folder(const QString& path, const QByteArray& shown);
    bool waitUntilFree(const QString& path, bool room, std::unique_lock<std::mutex>& lock);
    bool waitUntilFree(const QString& path);
    bool queue(FileJob job);
    void work(EntryWriter& writer);
    void countDone();
    void finished();
    void fail() { complete_ = false; }
    void stop();

    const ZipArchiveFile& file_;
    void* archive_;
    const ZPOS64_T count_;
    MessagePump* progress_;
    std::atomic<bool> complete_ = true;
    std::atomic<bool> stopped_ = false;

    std::mutex mutex_;
    std::condition_variable jobAdded_;   // workers wait for it
    std::condition_variable jobDone_;    // the walk waits for room in the queue
    std::deque<FileJob> jobs_;
    // Paths queued or being written: a later entry of the same name waits, so it still wins.
    QSet<QString> busy_;
    qsizetype queuedBytes_ = 0;
    bool walkWaits_ = false;
    bool walked_ = false;
    ZPOS64_T done_ = 0;
    std::int64_t lastPercent_ = -1;
};

bool Extraction::run(unsigned threads, const QString& destDir)
{
    if (threads <= 1) {
        Buffer buffer;
        if (!buffer.bytes) {
            std::printf("Error allocating memory\n");
            return false;
        }
        EntryWriter writer(archive_, buffer.bytes.get());
        walk(destDir, &writer);
        if (!writer.complete())
            fail();
        return true;
    }
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) {
        try {
            workers.emplace_back([this] {
                Buffer buffer;
                ZipHandle handle = file_.openHandle(kEntryReadAhead);
                if (!buffer.bytes || !handle) {
                    std::printf("Error allocating memory\n");
                    stop();
                    return;
                }
                EntryWriter writer(handle.get(), buffer.bytes.get());
                work(writer);
                if (!writer.complete())
                    fail();
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    if (workers.empty())
        return run(1, destDir);
    walk(destDir, nullptr);
    {
        const std::lock_guard lock(mutex_);
        walked_ = true;
    }
    jobAdded_.notify_all();
    for (std::thread& worker : workers)
        worker.join();
    return true;
}

// Stops at the first entry that fails, or at a directory it cannot read on.
bool Extraction::walk(const QString& destDir, EntryWriter* inline_)
{
    std::vector<char> nameBytes(kNameBufferSize);
    std::vector<char> extraBytes(kNameBufferSize);
    for (ZPOS64_T i = 0; i < count_ && !stopped_; ++i) {
        unz_file_info64 info{};
        const int status = unzGetCurrentFileInfo64(archive_, &info, nameBytes.data(), static_cast<uLong>(nameBytes.size()),
                                                   extraBytes.data(), static_cast<uLong>(extraBytes.size()), nullptr, 0);
        if (status != UNZ_OK) {
            std::printf("error %d with zipfile in unzGetCurrentFileInfo\n", status);
            fail();
            return false;
        }
        const QByteArray raw(nameBytes.data(), static_cast<qsizetype>(std::min<uLong>(info.size_filename, kNameBufferSize)));
        const QByteArray extra(extraBytes.data(), static_cast<qsizetype>(std::min<uLong>(info.size_file_extra, kNameBufferSize)));
        const QString name = DecodeZipEntryName(raw, (info.flag & kZipUtf8Flag) != 0, extra, IsMadeOnUnix(info.version));
        const ZipEntryTarget target = ResolveZipEntry(destDir, name);
        if (target.kind == ZipEntryTarget::Kind::Refused || IsSymbolicLink(info)) {
            qCDebug(lcBlockdock) << "zip entry skipped:" << name;
            finished();
        } else if (target.kind == ZipEntryTarget::Kind::Folder) {
            // A file of that name still being written comes first, as in archive order.
            if (!inline_ && !waitUntilFree(target.path))
                return false;
            folder(target.path, name.toUtf8());
            finished();
        } else {
            FileJob job{unzGetOffset64(archive_), target.path, name.toUtf8(), info.uncompressed_size, info.tmu_date};
            if (inline_) {
                if (inline_->write(job, true) == Copy::Done)
                    finished();
                else
                    stopped_ = true;
            } else if (!queue(std::move(job))) {
                return false;
            }
        }
        if (i + 1 < count_ && !stopped_) {
            if (const int moved = unzGoToNextFile(archive_); moved != UNZ_OK) {
                std::printf("error %d with zipfile in unzGoToNextFile\n", moved);
                fail();
                return false;
            }
        }
    }
    return true;
}

void Extraction::folder(const QString& path, const QByteArray& shown)
{
    std::printf("creating directory: %s\n", shown.constData());
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0777) != 0 && errno == ENOENT) {
        MakeParents(path);
        ::mkdir(native.constData(), 0777);
    }
    if (!QFileInfo(path).isDir())
        fail();
}

void Extraction::stop()
{
    fail();
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    jobAdded_.notify_all();
    jobDone_.notify_all();
}

qsizetype NameBytes(const FileJob& job)
{
    return job.path.size() * 2 + job.shown.size();
}

// Waits until no entry of that path is queued or being written and, with room, until the queue
// has room. False when the extraction stopped meanwhile.
bool Extraction::waitUntilFree(const QString& path, bool room, std::unique_lock<std::mutex>& lock)
{
    const auto full = [&] { return jobs_.size() >= kQueuedEntries || queuedBytes_ >= kQueuedNameBytes; };
    if ((room && full()) || busy_.contains(path)) {
        walkWaits_ = true;
        jobDone_.wait(lock, [&] {
            const bool roomAgain = jobs_.size() <= kQueuedEntries / 2 && queuedBytes_ <= kQueuedNameBytes / 2;
            return stopped_ || ((!room || roomAgain) && !busy_.contains(path));
        });
        walkWaits_ = false;
    }
    return !stopped_;
}

bool Extraction::waitUntilFree(const QString& path)
{
    std::unique_lock lock(mutex_);
    return waitUntilFree(path, false, lock);
}

// False when the extraction stopped meanwhile.
bool Extraction::queue(FileJob job)
{
    std::unique_lock lock(mutex_);
    if (!waitUntilFree(job.path, true, lock))
        return false;
    busy_.insert(job.path);
    queuedBytes_ += NameBytes(job);
    jobs_.push_back(std::move(job));
    lock.unlock();
    jobAdded_.notify_one();
    return true;
}

void Extraction::work(EntryWriter& writer)
{
    for (;;) {
        std::unique_lock lock(mutex_);
        jobAdded_.wait(lock, [&] { return stopped_ || walked_ || !jobs_.empty(); });
        if (stopped_ || jobs_.empty())
            return;
        const FileJob job = std::move(jobs_.front());
        jobs_.pop_front();
        queuedBytes_ -= NameBytes(job);
        lock.unlock();

        const bool written = writer.write(job, false) == Copy::Done;
        if (!written) {
            stop();
            return;
        }
        lock.lock();
        busy_.remove(job.path);
        countDone();
        const bool wake = walkWaits_ && jobs_.size() <= kQueuedEntries / 2 && queuedBytes_ <= kQueuedNameBytes / 2;
        lock.unlock();
        if (wake)
            jobDone_.notify_one();
    }
}

// One entry more is done. Reports go out in order, once per new value, never for the last entry.
// Called with the lock held, or on the only thread.
void Extraction::countDone()
{
    if (!progress_ || ++done_ >= count_)
        return;
    const auto percent = static_cast<std::int64_t>((done_ - 1) * 100 / count_);
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    progress_->post(Message{UM_DOWNLOAD_PROGRESS, 100, percent});
}

void Extraction::finished()
{
    const std::lock_guard lock(mutex_);
    countDone();
}

} // namespace

ExtractResult ExtractZip(const QString& zipPath, const QString& destDir, MessagePump* progressWindow, unsigned threads)
{
    std::optional<ZipArchiveFile> file(std::in_place, zipPath);
    ZipHandle archive = file->openHandle(kDirectoryReadAhead);
    if (!archive) {
        file.emplace(zipPath + QStringLiteral(".zip"));
        archive = file->openHandle(kDirectoryReadAhead);
    }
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
    if (count > 0) {
        if (threads == 0)
            threads = UsableCores();
        Extraction extraction(*file, archive.get(), count, progressWindow);
        const bool ran = extraction.run(static_cast<unsigned>(std::min<ZPOS64_T>(threads, count)), destDir);
        result.complete = result.complete && ran && extraction.complete();
    }
    std::fflush(stdout);
    return result;
}

std::optional<std::uint64_t> DeclaredUnpackedSize(const QString& zipPath)
{
    const ZipArchiveFile file(zipPath);
    const ZipHandle archive = file.openHandle(kDirectoryReadAhead);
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
