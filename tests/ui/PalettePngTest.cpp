// The quick decoder of colour-indexed PNG previews against Qt's general one, on PNGs written here
// row filter by row filter; and the PNGs it must leave to the general decoder.

#include "thumbnails/FitThumbnail.h"
#include "thumbnails/PalettePng.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>

namespace blockdock::test {
namespace {

// char() keeps only the low byte of each value, so values above 255 wrap.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// Big-endian, as PNG stores its numbers; Bytes keeps the low byte of each shift.
QByteArray Big32(quint32 value)
{
    return Bytes({int(value >> 24), int(value >> 16), int(value >> 8), int(value)});
}

// The length counts only the data, while the CRC covers type and data, as PNG requires; IEND with
// no data gives length 0.
QByteArray Chunk(const char* type, const QByteArray& data)
{
    const QByteArray body = QByteArray(type, 4) + data;
    return Big32(quint32(data.size())) + body + Big32(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// Defaults: a 37 x 23 picture of 8-bit indices into 40 colours, not interlaced, filter 0 on every
// row, one IDAT chunk, no transparency.
struct PngSpec {
    int width = 37;
    int height = 23;
    int colours = 40;
    char colourType = 3;
    char interlace = 0;
    // Takes the row index and returns that row's filter type.
    std::function<int(int)> filter = [](int) { return 0; };  // per row
    int idatChunks = 1;
    bool transparency = false;
};

// Indices in diagonal bands and noise, filtered as spec says, so every filter has work to do.
QByteArray Png(const PngSpec& spec)
{
    // A fixed seed gives the same bytes on every run, so failures repeat.
    QRandomGenerator random(5);
    QByteArray raw;
    // The row above the first counts as zeros, as the PNG filters define it.
    QByteArray previous(spec.width, '\0');
    for (int y = 0; y < spec.height; ++y) {
        QByteArray row(spec.width, '\0');
        for (int x = 0; x < spec.width; ++x)
            row[x] = char((x + y) % 7 == 0 ? random.bounded(spec.colours) : (x / 5 + y / 3) % spec.colours);
        const int type = spec.filter(y);
        raw += char(type);
        for (int x = 0; x < spec.width; ++x) {
            // Neighbours outside the picture count as 0.
            const int left = x > 0 ? uchar(row[x - 1]) : 0;
            const int up = y > 0 ? uchar(previous[x]) : 0;
            const int upLeft = x > 0 && y > 0 ? uchar(previous[x - 1]) : 0;
            int predicted = 0;
            if (type == 1)
                predicted = left;
            else if (type == 2)
                predicted = up;
            else if (type == 3)
                predicted = (left + up) / 2;
            else if (type == 4) {
                // Paeth: the neighbour nearest left + up - upLeft, ties going to left, then up.
                const int p = left + up - upLeft;
                const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
                predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            // The stored byte is the index minus the prediction, wrapped to 0..255 by the byte
            // arithmetic.
            raw += char(uchar(row[x]) - predicted);
        }
        // The unfiltered row is kept, since decoders predict from the reconstructed values.
        previous = row;
    }
    // compressBound gives room for the worst case; compress2 writes the real size back, and the
    // buffer is cut to it.
    QByteArray compressed(int(compressBound(uLong(raw.size()))), '\0');
    uLongf size = uLongf(compressed.size());
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9);
    compressed.resize(qsizetype(size));

    QByteArray header = Big32(quint32(spec.width)) + Big32(quint32(spec.height));
    // Bit depth 8, the colour type, compression 0, filter method 0 and the interlace flag complete
    // the header.
    header += Bytes({8, spec.colourType, 0, 0, spec.interlace});
    QByteArray palette;
    for (int i = 0; i < spec.colours; ++i)
        palette += Bytes({i * 6, 255 - i * 5, i * 3 + 7});
    QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + Chunk("IHDR", header) + Chunk("PLTE", palette);
    if (spec.transparency)
        png += Chunk("tRNS", QByteArray(1, '\0'));
    // One byte more than an even share, so at most idatChunks pieces cover the data: 100 bytes in
    // 4 gives 26, 26, 26 and 22.
    const qsizetype piece = compressed.size() / spec.idatChunks + 1;
    for (qsizetype at = 0; at < compressed.size(); at += piece)
        png += Chunk("IDAT", compressed.mid(at, piece));
    return png + Chunk("IEND", {});
}

QImage QtDecoded(const QByteArray& png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    // Forcing the "png" format and converting to RGB32 makes the result directly comparable with
    // the quick decoder's.
    return QImageReader(&buffer, "png").read().convertToFormat(QImage::Format_RGB32);
}

TEST(PalettePng, DecodesWhatQtDecodesForEveryRowFilter)
{
    struct Case {
        const char* why;
        PngSpec spec;
    };
    const Case cases[] = {
        {"no filter", {}},
        {"sub", {.filter = [](int) { return 1; }}},
        {"up", {.filter = [](int) { return 2; }}},
        {"average", {.filter = [](int) { return 3; }}},
        {"paeth", {.filter = [](int) { return 4; }}},
        {"a filter per row", {.filter = [](int y) { return y % 5; }}},
        {"the data in several chunks", {.filter = [](int y) { return y % 5; }, .idatChunks = 4}},
        {"one pixel", {.width = 1, .height = 1, .colours = 1}},
        {"the full table, a large picture", {.width = 597, .height = 448, .colours = 256, .filter = [](int y) { return y % 5; }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QByteArray png = Png(c.spec);
        // A size limit of 2048 admits every case here, the largest being 597 wide.
        const std::optional<QImage> decoded = DecodePalettePng(png, 2048);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->format(), QImage::Format_Indexed8);
        EXPECT_TRUE(decoded->convertToFormat(QImage::Format_RGB32) == QtDecoded(png));
        // Shrinking from the indices gives the cell shrinking the converted picture gives.
        EXPECT_TRUE(FitThumbnail(*decoded, 0, 0) == FitThumbnail(QtDecoded(png), 0, 0));
    }
}

TEST(PalettePng, LeavesOtherAndDamagedPngsToTheGeneralDecoder)
{
    const QByteArray good = Png({});
    const qsizetype idat = good.indexOf("IDAT");
    QByteArray badCrc = good;
    // One bit flipped six bytes into the IDAT data leaves the chunk's CRC wrong.
    badCrc[idat + 10] = char(badCrc[idat + 10] ^ 0x40);
    QByteArray noPalette = good;
    // Removes the whole PLTE chunk: its length field, 4 before the type, plus 12 bytes of length,
    // type and CRC and 40 x 3 colour bytes.
    noPalette.remove(good.indexOf("PLTE") - 4, 12 + 40 * 3);
    struct Case {
        const char* why;
        QByteArray png;
    };
    const Case cases[] = {
        {"interlaced", Png({.interlace = 1})},
        {"RGB pixels", Png({.colourType = 2})},
        {"transparency", Png({.transparency = true})},
        {"a damaged chunk", badCrc},
        {"cut short", good.left(idat + 20)},
        {"no colour table", noPalette},
        {"larger than the largest preview", Png({.width = 300})},
        {"no PNG", "GIF89a"},
        {"an unknown filter", Png({.filter = [](int y) { return y == 3 ? 5 : 0; }})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The limit here is 256, so the 300-wide picture is too large, while the others are 37 x
        // 23 and fail for their own reason.
        EXPECT_FALSE(DecodePalettePng(c.png, 256).has_value());
    }
}

} // namespace
} // namespace blockdock::test
