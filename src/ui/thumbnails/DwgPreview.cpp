#include "DwgPreview.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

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

// An uncompressed bottom-up device-independent bitmap: header, colour table, rows.
QImage DecodeBitmap(const QByteArray& dib)
{
    if (dib.size() < 40)
        return {};
    const char* d = dib.constData();
    const qint64 headerSize = U32(d);
    const auto width = qint32(U32(d + 4));
    const auto height = qint32(U32(d + 8));
    const int bits = U16(d + 14);
    const quint32 compression = U32(d + 16);
    const quint32 colourCount = U32(d + 32);
    if (headerSize < 40 || width <= 0 || height <= 0 || width > kMaxPreviewSide || height > kMaxPreviewSide || compression != 0)
        return {};

    qint64 tableCount = 0;
    switch (bits) {
    case 1:
    case 4:
    case 8:
        // 0 means the full table.
        tableCount = colourCount == 0 ? (1 << bits) : colourCount;
        if (tableCount > (1 << bits))
            return {};
        break;
    case 24:
    case 32:
        break;
    default:
        return {};
    }
    const qint64 stride = (qint64(width) * bits + 31) / 32 * 4;
    const qint64 rowsStart = headerSize + tableCount * 4;
    if (rowsStart + stride * height > dib.size())
        return {};

    std::array<QRgb, 256> palette{};
    palette.fill(qRgb(0, 0, 0));
    for (qint64 i = 0; i < tableCount; ++i) {
        const auto* c = reinterpret_cast<const unsigned char*>(d + headerSize + i * 4);
        palette[i] = qRgb(c[2], c[1], c[0]);
    }

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(d + rowsStart + stride * (height - 1 - y));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        switch (bits) {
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
        case 32:
            // The fourth byte is padding, not alpha.
            for (int x = 0; x < width; ++x, row += 4)
                out[x] = qRgb(row[2], row[1], row[0]);
            break;
        }
    }
    return image;
}

QImage DecodePng(const QByteArray& png)
{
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
    if (bitmap) {
        const auto bytes = ReadAt(file, bitmap->start, bitmap->size);
        return bytes ? DecodeBitmap(*bytes) : QImage();
    }
    if (png) {
        const auto bytes = ReadAt(file, png->start, png->size);
        return bytes ? DecodePng(*bytes) : QImage();
    }
    return {};
}

QImage ReadDwgPreview(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadDwgPreview(file);
}

} // namespace blockdock
