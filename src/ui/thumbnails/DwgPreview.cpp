#include "DwgPreview.h"

#include "PalettePng.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace blockdock {
namespace {

constexpr qint64 kSeekerOffset = 13;
constexpr std::array<unsigned char, 16> kSentinel = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                                     0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr int kCodeBitmap = 2;
constexpr int kCodePng = 6;
constexpr qint64 kMaxEntrySize = 64 * 1024 * 1024;

struct Entry {
    quint32 start = 0;
    quint32 size = 0;
};

quint32 U32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint16 U16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint16(b[0] | b[1] << 8);
}

// Exactly size bytes at offset, or nothing when they are not all in the file.
std::optional<QByteArray> ReadAt(QIODevice& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || size > kMaxEntrySize || offset > file.size() - size || !file.seek(offset))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return std::nullopt;
    return bytes;
}

// R13 (AC1012) brought the preview section; older files hold other data at the seeker's place.
bool HasPreviewSection(const QByteArray& version)
{
    if (version.size() != 6 || !version.startsWith("AC"))
        return false;
    int number = 0;
    for (int i = 2; i < 6; ++i) {
        if (version[i] < '0' || version[i] > '9')
            return false;
        number = number * 10 + (version[i] - '0');
    }
    return number >= 1012;
}

constexpr quint32 kRgb = 0;        // uncompressed, colours as the depth gives them
constexpr quint32 kBitFields = 3;  // uncompressed, 16 or 32 bits with three colour masks
constexpr qint64 kInfoHeaderSize = 40;

// One colour channel held under a mask, widened to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int width = 0;

    explicit Channel(quint32 m) : mask(m), shift(m ? std::countr_zero(m) : 0), width(std::popcount(m)) {}

    int From(quint32 pixel) const
    {
        if (width == 0)
            return 0;
        const quint32 value = (pixel & mask) >> shift;
        if (width >= 8)
            return int(value >> (width - 8));
        const quint32 top = (1u << width) - 1;
        return int((value * 255 + top / 2) / top);
    }
};

// A contiguous mask; a gap would interleave channels.
bool IsContiguous(quint32 mask)
{
    return mask == 0 || std::popcount(mask) == 32 - std::countl_zero(mask) - std::countr_zero(mask);
}

// What a bitmap's information header says about it, checked against the entry it sits in before
// the pixel data is read.
struct BitmapLayout {
    qint64 headerSize = 0;
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    quint32 masks[3] = {};
    qint64 tableStart = 0;
    qint64 tableCount = 0;
    qint64 rowsStart = 0;
    qint64 stride = 0;

    qint64 end() const { return rowsStart + stride * height; }
};

std::optional<BitmapLayout> ReadLayout(const QByteArray& head, qint64 entrySize)
{
    // head holds the entry's first bytes: the whole header and the masks after it when it has them.
    if (head.size() < kInfoHeaderSize)
        return std::nullopt;
    const char* d = head.constData();
    BitmapLayout layout;
    layout.headerSize = U32(d);
    const auto width = qint32(U32(d + 4));
    const auto height = qint32(U32(d + 8));
    layout.bits = U16(d + 14);
    const quint32 compression = U32(d + 16);
    const quint32 colourCount = U32(d + 32);
    // A negative height stores the rows top-down.
    const qint64 rows = height < 0 ? -qint64(height) : height;
    if (layout.headerSize < kInfoHeaderSize || layout.headerSize > entrySize || width <= 0 || rows == 0
        || width > kMaxPreviewSide || rows > kMaxPreviewSide)
        return std::nullopt;
    layout.width = width;
    layout.height = int(rows);
    layout.topDown = height < 0;

    qint64 masksEnd = layout.headerSize;
    switch (layout.bits) {
    case 1:
    case 4:
    case 8:
        if (compression != kRgb)
            return std::nullopt;
        break;
    case 16:
    case 24:
    case 32:
        if (compression == kRgb && layout.bits == 16) {
            layout.masks[0] = 0x7C00, layout.masks[1] = 0x03E0, layout.masks[2] = 0x001F;
        } else if (compression == kRgb) {
            layout.masks[0] = 0xFF0000, layout.masks[1] = 0xFF00, layout.masks[2] = 0xFF;
        } else if (compression == kBitFields && layout.bits != 24) {
            // The three masks end a longer header, or follow a plain one.
            const qint64 at = kInfoHeaderSize;
            if (layout.headerSize == kInfoHeaderSize)
                masksEnd += 12;
            else if (layout.headerSize < at + 12)
                return std::nullopt;
            if (head.size() < at + 12)
                return std::nullopt;
            for (int i = 0; i < 3; ++i) {
                layout.masks[i] = U32(d + at + 4 * i);
                if (!IsContiguous(layout.masks[i]))
                    return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
        break;
    default:
        return std::nullopt;
    }
    // Indexed pixels need their table, 0 meaning the full one; deeper pixels may still carry a
    // table of colours to favour, which only has to be skipped. No table holds more than 256.
    const qint64 indexed = layout.bits <= 8 ? qint64(1) << layout.bits : 0;
    layout.tableCount = colourCount == 0 ? indexed : colourCount;
    if (layout.tableCount > (indexed != 0 ? indexed : 256))
        return std::nullopt;
    layout.tableStart = masksEnd;
    layout.rowsStart = masksEnd + layout.tableCount * 4;
    layout.stride = (qint64(width) * layout.bits + 31) / 32 * 4;
    if (layout.end() > entrySize)
        return std::nullopt;
    return layout;
}

// The bytes of a bitmap entry from its header to its last row.
QImage DecodeBitmap(const BitmapLayout& layout, const QByteArray& dib)
{
    const char* d = dib.constData();
    std::array<QRgb, 256> palette{};
    palette.fill(qRgb(0, 0, 0));
    if (layout.bits <= 8) {
        for (qint64 i = 0; i < layout.tableCount; ++i) {
            const auto* c = reinterpret_cast<const unsigned char*>(d + layout.tableStart + i * 4);
            palette[size_t(i)] = qRgb(c[2], c[1], c[0]);
        }
    }
    const Channel red(layout.masks[0]), green(layout.masks[1]), blue(layout.masks[2]);

    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const int width = layout.width;
    for (int y = 0; y < layout.height; ++y) {
        const int stored = layout.topDown ? y : layout.height - 1 - y;
        const auto* row = reinterpret_cast<const unsigned char*>(d + layout.rowsStart + layout.stride * stored);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (layout.bits) {
        case 1:
            for (int x = 0; x < width; ++x)
                out[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                out[x] = palette[row[x]];
            break;
        case 24:
            for (int x = 0; x < width; ++x, row += 3)
                out[x] = qRgb(row[2], row[1], row[0]);
            break;
        case 16:
            for (int x = 0; x < width; ++x, row += 2) {
                const quint32 pixel = quint32(row[0]) | quint32(row[1]) << 8;
                out[x] = qRgb(red.From(pixel), green.From(pixel), blue.From(pixel));
            }
            break;
        case 32:
            // Any fourth byte is padding or alpha; previews are opaque.
            for (int x = 0; x < width; ++x, row += 4) {
                const quint32 pixel = U32(reinterpret_cast<const char*>(row));
                out[x] = qRgb(red.From(pixel), green.From(pixel), blue.From(pixel));
            }
            break;
        }
    }
    return image;
}

// Rows of blue, green, red and a spare byte: in memory, exactly the picture's own pixels.
bool IsPictureLayout(const BitmapLayout& layout)
{
    return std::endian::native == std::endian::little && layout.bits == 32 && layout.masks[0] == 0xFF0000
        && layout.masks[1] == 0xFF00 && layout.masks[2] == 0xFF;
}

// Such rows are read straight into the picture, without a copy of the entry in between.
QImage ReadRowsDirectly(QIODevice& file, const Entry& entry, const BitmapLayout& layout)
{
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    const qint64 bytes = layout.stride * layout.height;
    if (image.isNull() || image.bytesPerLine() != layout.stride || !file.seek(entry.start + layout.rowsStart)
        || file.read(reinterpret_cast<char*>(image.bits()), bytes) != bytes)
        return {};
    if (!layout.topDown) {
        for (int y = 0; y < layout.height / 2; ++y)
            std::swap_ranges(image.scanLine(y), image.scanLine(y) + layout.stride, image.scanLine(layout.height - 1 - y));
    }
    // The spare byte may hold anything; the picture is opaque.
    auto* pixel = reinterpret_cast<QRgb*>(image.bits());
    for (qint64 i = 0, n = qint64(layout.width) * layout.height; i < n; ++i)
        pixel[i] |= 0xFF000000u;
    return image;
}

// The header and any masks are read and checked first; then only the bytes the header accounts
// for, so a huge entry costs nothing beyond its picture.
QImage ReadBitmap(QIODevice& file, const Entry& entry)
{
    const qint64 size = entry.size;
    if (qint64(entry.start) > file.size() - size)
        return {};
    // The masks sit at the same place whether they end a longer header or follow a plain one.
    const auto head = ReadAt(file, entry.start, std::min<qint64>(size, kInfoHeaderSize + 12));
    if (!head)
        return {};
    const auto layout = ReadLayout(*head, size);
    if (!layout)
        return {};
    if (IsPictureLayout(*layout))
        return ReadRowsDirectly(file, entry, *layout);
    const auto dib = ReadAt(file, entry.start, layout->end());
    return dib ? DecodeBitmap(*layout, *dib) : QImage();
}

QImage DecodePng(const QByteArray& png)
{
    if (std::optional<QImage> indexed = DecodePalettePng(png, kMaxPreviewSide))
        return *indexed;
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size comes from the header alone, so an absurd one is refused before any allocation.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxPreviewSide || size.height() > kMaxPreviewSide)
        return {};
    const QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

// The picture size is read from the PNG's own header before the entry is.
QImage ReadPng(QIODevice& file, const Entry& entry)
{
    const auto head = ReadAt(file, entry.start, std::min<qint64>(entry.size, 24));
    if (!head || head->size() < 24 || !head->startsWith("\x89PNG\r\n\x1A\n") || head->mid(12, 4) != "IHDR")
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(head->constData());
    const quint32 width = quint32(b[16]) << 24 | quint32(b[17]) << 16 | quint32(b[18]) << 8 | b[19];
    const quint32 height = quint32(b[20]) << 24 | quint32(b[21]) << 16 | quint32(b[22]) << 8 | b[23];
    if (width == 0 || height == 0 || width > kMaxPreviewSide || height > kMaxPreviewSide)
        return {};
    const auto bytes = ReadAt(file, entry.start, entry.size);
    return bytes ? DecodePng(*bytes) : QImage();
}

} // namespace

QImage ReadDwgPreview(QIODevice& file)
{
    const auto version = ReadAt(file, 0, 6);
    if (!version || !HasPreviewSection(*version))
        return {};
    const auto seeker = ReadAt(file, kSeekerOffset, 4);
    if (!seeker)
        return {};
    const qint64 section = U32(seeker->constData());
    const auto head = ReadAt(file, section, 21);
    if (!head || std::memcmp(head->constData(), kSentinel.data(), kSentinel.size()) != 0)
        return {};
    const int count = static_cast<unsigned char>(head->at(20));
    const auto entries = ReadAt(file, section + 21, qint64(count) * 9);
    if (!entries)
        return {};

    std::optional<Entry> bitmap;
    std::optional<Entry> png;
    for (int i = 0; i < count && !bitmap; ++i) {
        const char* e = entries->constData() + i * 9;
        const Entry entry{U32(e + 1), U32(e + 5)};
        if (e[0] == kCodeBitmap)
            bitmap = entry;
        else if (e[0] == kCodePng && !png)
            png = entry;
    }
    if (bitmap)
        return ReadBitmap(file, *bitmap);
    if (png)
        return ReadPng(file, *png);
    return {};
}

QImage ReadDwgPreview(const QString& path)
{
    // Without blocking, and regular files only: opening a pipe would wait for a writer, and
    // reading a device might never end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    QFile file;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    return ReadDwgPreview(file);
}

} // namespace blockdock
