#include "PackZip.h"

#include "UsableCores.h"
#include "ZipEntryName.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>
#include <zlib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace blockdock {
namespace {

constexpr qint64 kBufferSize = 102400;
constexpr int kMemLevel = 8;  // zlib's default
// Files up to this size are deflated into memory, several at once; larger ones are deflated
// straight into the archive when their turn comes.
constexpr qint64 kInMemoryFileSize = 4 << 20;
// The items listed ahead of the one being written: so many, holding at most so many bytes of
// files to deflate into memory.
constexpr std::size_t kAheadItems = 256;
constexpr qint64 kAheadBytes = 32 << 20;

// One deflate state for every file a thread packs: zlib would otherwise allocate and free some
// 270 KB per entry, and the heap would shrink and grow again each time.
class Deflater {
public:
    Deflater() : buffer_(static_cast<std::size_t>(kBufferSize)), out_(static_cast<std::size_t>(kBufferSize))
    {
        ready_ = deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    struct Result {
        bool sunk = true;       // every piece was taken
        bool whole = true;      // the file was read to its end
        bool tooLarge = false;  // stopped at the size limit
        uLong crc = 0;
        qint64 size = 0;
    };

    // Deflates the file's bytes, handing the compressed pieces to sink; stops once more than limit
    // bytes were read. An unreadable file deflates what was read before the error.
    Result deflateFile(const QString& path, qint64 limit, const std::function<bool(const char*, std::size_t)>& sink);

private:
    bool deflateSome(const char* data, std::size_t size, int flush, const std::function<bool(const char*, std::size_t)>& sink);

    z_stream stream_{};
    bool ready_ = false;
    std::vector<char> buffer_;
    std::vector<char> out_;
};

bool Deflater::deflateSome(const char* data, std::size_t size, int flush, const std::function<bool(const char*, std::size_t)>& sink)
{
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream_.avail_in = static_cast<uInt>(size);
    int status;
    do {
        stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
        stream_.avail_out = static_cast<uInt>(out_.size());
        status = deflate(&stream_, flush);
        if (status == Z_STREAM_ERROR)
            return false;
        const std::size_t produced = out_.size() - stream_.avail_out;
        if (produced > 0 && !sink(out_.data(), produced))
            return false;
    } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    return true;
}

Deflater::Result Deflater::deflateFile(const QString& path, qint64 limit, const std::function<bool(const char*, std::size_t)>& sink)
{
    Result result;
    result.crc = crc32(0, nullptr, 0);
    if (!ready_ || deflateReset(&stream_) != Z_OK) {
        result.sunk = false;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        result.whole = false;
    while (result.whole) {
        const qint64 read = file.read(buffer_.data(), kBufferSize);
        if (read < 0)
            result.whole = false;
        if (read <= 0)
            break;
        result.size += read;
        if (result.size > limit) {
            result.tooLarge = true;
            return result;
        }
        result.crc = crc32(result.crc, reinterpret_cast<const Bytef*>(buffer_.data()), static_cast<uInt>(read));
        if (!deflateSome(buffer_.data(), static_cast<std::size_t>(read), Z_NO_FLUSH, sink)) {
            result.sunk = false;
            return result;
        }
    }
    result.sunk = deflateSome(nullptr, 0, Z_FINISH, sink);
    return result;
}

// One item of the folder, in the order it is written.
struct Item {
    QString name;  // the entry's name
    QString path;
    bool folder = false;
    qint64 size = 0;
    bool inMemory = false;  // deflated ahead into data by whichever thread claims it, unless it grew too large
    bool claimed = false;
    bool deflated = false;
    QByteArray data;
    Deflater::Result result;
};

// Lists the folder's items depth-first in the file system's order: a folder's entry, then its
// contents, before the folder's next item.
class FolderWalk {
public:
    FolderWalk(const QString& folderPath, const QString& prefix) { enter(folderPath, prefix); }

    // False once every item was listed.
    bool next(Item& item);

private:
    void enter(const QString& path, const QString& prefix)
    {
        // Without QDir::System: reading a FIFO or a device would block or never end.
        levels_.push_back({std::make_unique<QDirIterator>(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), prefix});
    }

    struct Level {
        std::unique_ptr<QDirIterator> items;
        QString prefix;
    };
    std::vector<Level> levels_;
};

bool FolderWalk::next(Item& item)
{
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (!level.items->hasNext()) {
            levels_.pop_back();
            continue;
        }
        level.items->next();
        const QFileInfo info = level.items->fileInfo();
        if (info.isSymLink())
            continue;
        const QString name = level.prefix.isEmpty() ? info.fileName() : level.prefix + QStringLiteral("//") + info.fileName();
        item.name = name;
        item.path = info.filePath();
        item.folder = info.isDir();
        item.size = item.folder ? 0 : info.size();
        item.inMemory = !item.folder && item.size <= kInMemoryFileSize;
        if (item.folder)
            enter(item.path, name);
        return true;
    }
    return false;
}

// Writes the items in order on the calling thread while helpers deflate the small files ahead of
// it into memory.
class Packer {
public:
    Packer(zipFile archive, const QString& folderPath, unsigned threads)
        : archive_(archive), walk_(folderPath, QFileInfo(folderPath).fileName()), helpers_(threads > 0 ? threads - 1 : 0) {}

    void run();
    bool itemsWhole() const { return itemsWhole_; }
    bool archiveWritten() const { return archiveWritten_; }

private:
    bool openEntry(const QString& name, bool raw);
    void write(Item& item);
    void listAhead();
    void deflateInMemory(Item& item, Deflater& deflater);
    void help();

    zipFile archive_;
    FolderWalk walk_;
    const unsigned helpers_;
    Deflater deflater_;
    bool itemsWhole_ = true;
    bool archiveWritten_ = true;

    std::mutex mutex_;
    std::condition_variable listed_;    // helpers wait for items to deflate
    std::condition_variable deflated_;  // the writer waits for the item it writes next
    std::deque<std::unique_ptr<Item>> ahead_;
    qint64 aheadBytes_ = 0;
    bool walked_ = false;
    bool finished_ = false;
};

bool Packer::openEntry(const QString& name, bool raw)
{
    const EncodedZipName encoded = EncodeZipEntryName(name);
    const zip_fileinfo undated{};
    const int status = zipOpenNewFileInZip4_64(archive_, encoded.bytes.constData(), &undated, nullptr, 0, nullptr, 0,
                                               nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, kMemLevel,
                                               Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                               encoded.utf8 ? kZipUtf8Flag : 0, 0);
    if (status != ZIP_OK)
        archiveWritten_ = false;
    return status == ZIP_OK;
}

void Packer::deflateInMemory(Item& item, Deflater& deflater)
{
    item.result = deflater.deflateFile(item.path, kInMemoryFileSize, [&item](const char* data, std::size_t size) {
        item.data.append(data, static_cast<qsizetype>(size));
        return true;
    });
    if (item.result.tooLarge)
        item.data = QByteArray();  // it grew since it was listed: written from the file after all
}

void Packer::write(Item& item)
{
    if (item.folder) {
        // A folder's entry is deflated nothing, as minizip makes it.
        if (openEntry(item.name + u'/', false) && zipCloseFileInZip(archive_) != ZIP_OK)
            archiveWritten_ = false;
        return;
    }
    if (!openEntry(item.name, true))
        return;
    const auto sink = [this](const char* data, std::size_t size) {
        return zipWriteInFileInZip(archive_, data, static_cast<unsigned>(size)) == ZIP_OK;
    };
    Deflater::Result result;
    if (item.inMemory && !item.result.tooLarge) {
        result = item.result;
        result.sunk = result.sunk && (item.data.isEmpty() || sink(item.data.constData(), static_cast<std::size_t>(item.data.size())));
    } else {
        result = deflater_.deflateFile(item.path, std::numeric_limits<qint64>::max(), sink);
    }
    if (!result.whole)
        itemsWhole_ = false;
    if (!result.sunk)
        archiveWritten_ = false;
    if (zipCloseFileInZipRaw64(archive_, static_cast<ZPOS64_T>(result.size), result.crc) != ZIP_OK)
        archiveWritten_ = false;
}

// Tops up the listed items; with the lock held.
void Packer::listAhead()
{
    while (!walked_ && ahead_.size() < kAheadItems && aheadBytes_ < kAheadBytes) {
        auto item = std::make_unique<Item>();
        if (!walk_.next(*item)) {
            walked_ = true;
            break;
        }
        if (item->inMemory)
            aheadBytes_ += item->size;
        ahead_.push_back(std::move(item));
    }
}

// A helper deflates the first small file nobody has claimed yet.
void Packer::help()
{
    Deflater deflater;
    std::unique_lock lock(mutex_);
    for (;;) {
        Item* next = nullptr;
        listed_.wait(lock, [&] {
            for (const auto& item : ahead_) {
                if (item->inMemory && !item->claimed) {
                    next = item.get();
                    return true;
                }
            }
            return finished_;
        });
        if (!next)
            return;
        next->claimed = true;
        lock.unlock();
        deflateInMemory(*next, deflater);
        lock.lock();
        next->deflated = true;
        deflated_.notify_one();
    }
}

void Packer::run()
{
    std::vector<std::thread> helpers;
    for (unsigned i = 0; i < helpers_; ++i) {
        try {
            helpers.emplace_back([this] { help(); });
        } catch (const std::system_error&) {
            break;  // fewer helpers; the writer deflates what they leave
        }
    }
    std::unique_lock lock(mutex_);
    for (;;) {
        listAhead();
        listed_.notify_all();
        if (ahead_.empty() || !archiveWritten_)
            break;
        Item& item = *ahead_.front();
        if (item.inMemory && !item.claimed) {
            item.claimed = true;
            lock.unlock();
            deflateInMemory(item, deflater_);
            lock.lock();
            item.deflated = true;
        }
        deflated_.wait(lock, [&] { return !item.inMemory || item.deflated; });
        lock.unlock();
        write(item);
        lock.lock();
        if (item.inMemory)
            aheadBytes_ -= item.size;
        ahead_.pop_front();
    }
    finished_ = true;
    lock.unlock();
    listed_.notify_all();
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace

bool PackZip(const QString& folderPath, const QString& zipPath, unsigned threads)
{
    const QByteArray nativeZip = QFile::encodeName(zipPath);
    zipFile archive = zipOpen64(nativeZip.constData(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    const bool listed = QFileInfo(folderPath).isDir();
    Packer packer(archive, folderPath, threads > 0 ? threads : UsableCores());
    if (listed)
        packer.run();
    const bool closed = zipClose(archive, nullptr) == ZIP_OK;
    if (!packer.archiveWritten() || !closed) {
        QFile::remove(zipPath);
        return false;
    }
    return listed && packer.itemsWhole();
}

} // namespace blockdock
