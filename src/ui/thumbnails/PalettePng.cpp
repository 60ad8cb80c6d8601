#include "PalettePng.h"

#include <libdeflate.h>
#include <zlib.h>

#include <memory>

#include <cstdlib>
#include <cstring>

namespace blockdock {
namespace {

quint32 Big32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

int Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Undoes a row's filter in place, one byte a pixel; previous is the row above, unfiltered, or null.
bool Unfilter(int type, unsigned char* row, const unsigned char* previous, int width)
{
    switch (type) {
    case 0:
        return true;
    case 1:
        for (int x = 1; x < width; ++x)
            row[x] = static_cast<unsigned char>(row[x] + row[x - 1]);
        return true;
    case 2:
        if (previous) {
            for (int x = 0; x < width; ++x)
                row[x] = static_cast<unsigned char>(row[x] + previous[x]);
        }
        return true;
    case 3:
        for (int x = 0; x < width; ++x) {
            const int left = x > 0 ? row[x - 1] : 0;
            const int up = previous ? previous[x] : 0;
            row[x] = static_cast<unsigned char>(row[x] + (left + up) / 2);
        }
        return true;
    case 4:
        for (int x = 0; x < width; ++x) {
            const int left = x > 0 ? row[x - 1] : 0;
            const int up = previous ? previous[x] : 0;
            const int upLeft = previous && x > 0 ? previous[x - 1] : 0;
            row[x] = static_cast<unsigned char>(row[x] + Paeth(left, up, upLeft));
        }
        return true;
    default:
        return false;
    }
}

// The picture's memory, taken over by the image once it is whole. Each row holds its filter type,
// then one index a pixel; the image is made over the indices, a row's type byte standing as the
// padding at the end of the row before.
struct RowBuffer {
    unsigned char* bytes = nullptr;
    ~RowBuffer() { std::free(bytes); }
};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One per thread, made once: it holds some 30 KB of tables.
libdeflate_decompressor* Decompressor()
{
    thread_local const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    return decompressor.get();
}

} // namespace

std::optional<QImage> DecodePalettePng(const QByteArray& png, int maxSide)
{
    constexpr qsizetype kSignature = 8;
    if (png.size() < kSignature || std::memcmp(png.constData(), "\x89PNG\r\n\x1A\n", kSignature) != 0)
        return std::nullopt;
    int width = 0;
    int height = 0;
    QList<QRgb> colours;
    // The image data: one chunk's bytes where it is whole, as it mostly is, else the chunks joined.
    const char* compressed = nullptr;
    qsizetype compressedSize = 0;
    QByteArray joined;
    bool ended = false;
    for (qsizetype at = kSignature; !ended;) {
        if (png.size() - at < 12)
            return std::nullopt;
        const quint32 length = Big32(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            return std::nullopt;
        const char* type = png.constData() + at + 4;
        const char* data = type + 4;
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type), length + 4);
        if (crc != Big32(data + length))
            return std::nullopt;
        at += 12 + qsizetype(length);
        const bool first = width == 0;
        if (first != (std::memcmp(type, "IHDR", 4) == 0))
            return std::nullopt;
        if (first) {
            // 8-bit indices, deflate, the standard filters, no interlacing.
            if (length != 13 || std::memcmp(data + 8, "\x08\x03\x00\x00\x00", 5) != 0)
                return std::nullopt;
            const quint32 w = Big32(data);
            const quint32 h = Big32(data + 4);
            if (w == 0 || h == 0 || w > quint32(maxSide) || h > quint32(maxSide))
                return std::nullopt;
            width = int(w);
            height = int(h);
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (!colours.isEmpty() || length == 0 || length % 3 != 0 || length > 256 * 3)
                return std::nullopt;
            for (quint32 i = 0; i < length; i += 3) {
                const auto* c = reinterpret_cast<const unsigned char*>(data + i);
                colours.append(qRgb(c[0], c[1], c[2]));
            }
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (colours.isEmpty())
                return std::nullopt;
            if (compressed && joined.isEmpty())
                joined = QByteArray(compressed, compressedSize);
            if (compressed)
                joined.append(data, qsizetype(length));
            compressed = joined.isEmpty() ? data : joined.constData();
            compressedSize = joined.isEmpty() ? qsizetype(length) : joined.size();
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 || !(type[0] & 0x20)) {
            return std::nullopt;  // transparency, or a critical chunk this decoder does not know
        }
    }
    // The zlib header: deflate with a window of at most 32 KB and no preset dictionary. The stream
    // is inflated raw, so its checksum is not computed.
    const auto* header = reinterpret_cast<const unsigned char*>(compressed);
    if (compressedSize < 2 || (header[0] & 0x0F) != 8 || (header[0] >> 4) > 7 || (header[1] & 0x20)
        || ((header[0] << 8) | header[1]) % 31 != 0)
        return std::nullopt;
    const size_t rowsSize = size_t(height) * (size_t(width) + 1);
    RowBuffer rows;
    rows.bytes = static_cast<unsigned char*>(std::malloc(rowsSize));
    libdeflate_decompressor* decompressor = Decompressor();
    // Exactly the rows: a stream that ends short or runs on is damage.
    if (!rows.bytes || !decompressor
        || libdeflate_deflate_decompress(decompressor, compressed + 2, size_t(compressedSize - 2), rows.bytes, rowsSize, nullptr)
               != LIBDEFLATE_SUCCESS)
        return std::nullopt;

    const size_t stride = size_t(width) + 1;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rows.bytes + size_t(y) * stride;
        const unsigned char* previous = y > 0 ? row - stride + 1 : nullptr;
        if (!Unfilter(row[0], row + 1, previous, width))
            return std::nullopt;
    }
    QImage image(rows.bytes + 1, width, height, qsizetype(stride), QImage::Format_Indexed8, &std::free, rows.bytes);
    if (image.isNull())
        return std::nullopt;
    rows.bytes = nullptr;
    colours.resize(256, qRgb(0, 0, 0));
    image.setColorTable(colours);
    return image;
}

} // namespace blockdock
