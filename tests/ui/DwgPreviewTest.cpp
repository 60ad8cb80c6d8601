/*
 * Tests ReadDwgPreview, which extracts the preview picture embedded in a DWG file. From the
 * version text it follows the little-endian offset stored at byte 13 to a section of a 16-byte
 * sentinel, four zero bytes, a one-byte entry count and 9-byte entries (code, start, size), then
 * decodes a bitmap entry (code 2) or a PNG entry (code 6). SyntheticDwg and Bitmap build such
 * files byte by byte; Read feeds them through a QBuffer. Real drawings are checked against a
 * manifest, and damaged files, oversized claims, special files and a missing file must give a null
 * image.
 */
#include "thumbnails/DwgPreview.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace blockdock {
namespace {

// The path is joined at compile time from the BLOCKDOCK_SOURCE_DIR macro.
const QString kTestData = QStringLiteral(BLOCKDOCK_SOURCE_DIR "/../shared/testdata/dwg");

// Every file of the real drawings: a preview decodes to exactly the independent reader's
// picture, and a file without one gives no picture.
TEST(DwgPreview, RealDrawingsShowTheirExpectedPictures)
{
    QFile manifest(kTestData + QStringLiteral("/manifest.tsv"));
    // Without the manifest the test is skipped rather than failed.
    if (!manifest.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no real drawings at " << kTestData.toStdString();
    const QList<QByteArray> lines = manifest.readAll().split('\n');
    int pictures = 0;
    int none = 0;
    // Starting at 1 skips the manifest's header row. Lines with fewer than seven tab-separated
    // columns, such as the empty piece after a final newline, are passed over.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> columns = lines[i].split('\t');
        if (columns.size() < 7)
            continue;
        const QString file = QString::fromUtf8(columns[0]);
        SCOPED_TRACE(file.toStdString());
        const QImage preview = ReadDwgPreview(kTestData + QStringLiteral("/files/") + file);
        // Column 2 marks files without a preview, columns 3 and 4 give the expected width and
        // height, and column 6 is the path of the expected picture. It is trimmed so a trailing
        // carriage return or space does not break the path.
        if (columns[2] == "none") {
            EXPECT_TRUE(preview.isNull());
            ++none;
            continue;
        }
        const QImage expected = QImage(kTestData + u'/' + QString::fromUtf8(columns[6].trimmed())).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(expected.isNull());
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(preview.size(), QSize(columns[3].toInt(), columns[4].toInt()));
        // Both images are converted to RGB32, so only pixel values are compared, exactly, and not
        // the formats the reader chose.
        EXPECT_TRUE(preview.convertToFormat(QImage::Format_RGB32) == expected);
        ++pictures;
    }
    // Requiring both counts above zero keeps the manifest from quietly covering only one kind of
    // file.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(none, 0);
}

// A small DWG file built byte by byte: a version, the seeker at 13, the preview section with its
// entries, and the entries' data after it.
class SyntheticDwg {
public:
    struct Item {
        int code;
        QByteArray data;
    };

    QByteArray version = "AC1015";
    std::vector<Item> items;

    // The version is padded with zeros to 32 bytes, so the section always begins at offset 32. The
    // 4-byte offset at 13 points there, and the count is stored in a single byte.
    QByteArray bytes() const
    {
        QByteArray file = version;
        file.resize(32, '\0');
        const auto section = quint32(file.size());
        Put(file, 13, section);
        file.append("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
        file.append(4, '\0');
        file.append(char(items.size()));
        // Data begins after the 21 fixed section bytes and one 9-byte entry per item. With two
        // items it starts at 32 + 21 + 18 = 71, and an 80-byte first item puts the second at 151.
        quint32 start = section + 21 + quint32(items.size()) * 9;
        for (const Item& item : items) {
            file.append(char(item.code));
            Append(file, start);
            Append(file, quint32(item.data.size()));
            start += quint32(item.data.size());
        }
        for (const Item& item : items)
            file.append(item.data);
        return file;
    }

    // Writes four little-endian bytes in place; the caller must already have room at offset at.
    static void Put(QByteArray& bytes, qsizetype at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }
    // Grows the array by four bytes first, so Put writes into the new tail.
    static void Append(QByteArray& bytes, quint32 value)
    {
        bytes.resize(bytes.size() + 4);
        Put(bytes, bytes.size() - 4, value);
    }
};

// A bitmap entry: a header of headerSize bytes, then table (any masks, then colours colour-table
// entries), then rows of the given bytes.
QByteArray Bitmap(int width, int height, int bits, int colours, const QByteArray& table, const QByteArray& rows,
    quint32 compression = 0, int headerSize = 40)
{
    // Fills a 40-byte bitmap header: size at 0, width at 4, height at 8, planes at 12, bit count
    // at 14, compression at 16 and colours used at 32. A longer header keeps its extra bytes zero.
    // A negative height is stored in two's complement, which marks top-down rows.
    QByteArray dib(headerSize, '\0');
    SyntheticDwg::Put(dib, 0, quint32(headerSize));
    SyntheticDwg::Put(dib, 16, compression);
    SyntheticDwg::Put(dib, 4, quint32(width));
    SyntheticDwg::Put(dib, 8, quint32(height));
    dib[12] = 1;
    dib[14] = char(bits);
    SyntheticDwg::Put(dib, 32, quint32(colours));
    return dib + table + rows;
}

// Three colour masks, red, green and blue, as bit fields store them.
QByteArray Masks(quint32 red, quint32 green, quint32 blue)
{
    QByteArray masks;
    for (quint32 mask : {red, green, blue})
        SyntheticDwg::Append(masks, mask);
    return masks;
}
// The compression value that says masks describe the pixels.
constexpr quint32 kBitFields = 3;

// A bitmap with a longer header (108 bytes) whose masks sit in the header itself.
QByteArray LongHeaderBitmap(int width, int height, const QByteArray& masks, const QByteArray& rows)
{
    // The masks replace header bytes 40 to 51, so they live inside the 108-byte header and nothing
    // comes between header and rows.
    QByteArray dib = Bitmap(width, height, 32, 0, {}, rows, kBitFields, 108);
    dib.replace(40, 12, masks);
    return dib;
}

QImage Read(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return ReadDwgPreview(buffer);
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Blue, green, red, reserved.
const QByteArray kTwoColours("\xFF\x00\x00\x00\x00\x00\xFF\x00", 8);  // blue, red

// Fills left to right, top to bottom; the height is the pixel count divided by width, so the list
// must fill whole rows.
QImage Expected(int width, std::initializer_list<QRgb> pixels)
{
    const int height = int(pixels.size()) / width;
    QImage image(width, height, QImage::Format_RGB32);
    int i = 0;
    for (QRgb pixel : pixels) {
        image.setPixel(i % width, i / width, pixel);
        ++i;
    }
    return image;
}

// Each pixel depth the bitmap header can give, with rows padded to 4 bytes and stored bottom-up.
TEST(DwgPreview, DecodesEveryBitmapDepthByItsHeader)
{
    // Bit count 4 with zero colours means a full table of 16, so fourteen filler entries follow
    // the two known colours.
    const QByteArray sixteenColours = kTwoColours + QByteArray(14 * 4, '\x7F');
    struct Case {
        const char* name;
        QByteArray dib;
        QImage expected;
    } cases[] = {
        // Row 1 (the top) first in the picture, last in the file.
        {"1 bit, 2 colours", Bitmap(3, 2, 1, 2, kTwoColours, QByteArray("\x20\0\0\0\xA0\0\0\0", 8)),
         Expected(3, {kRed, kBlue, kRed, kBlue, kBlue, kRed})},
        {"4 bits, 0 meaning 16 colours", Bitmap(3, 1, 4, 0, sixteenColours, QByteArray("\x10\x20\0\0", 4)),
         Expected(3, {kRed, kBlue, qRgb(127, 127, 127)})},
        {"8 bits, a short table", Bitmap(2, 1, 8, 2, kTwoColours, QByteArray("\x01\x00\0\0", 4)), Expected(2, {kRed, kBlue})},
        {"8 bits, an index past the table is black", Bitmap(1, 1, 8, 2, kTwoColours, QByteArray("\x05\0\0\0", 4)),
         Expected(1, {kBlack})},
        {"24 bits", Bitmap(2, 1, 24, 0, {}, QByteArray("\x00\xFF\x00\xFF\xFF\xFF\0\0", 8)), Expected(2, {kGreen, kWhite})},
        {"32 bits, the fourth byte is padding", Bitmap(2, 1, 32, 0, {}, QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x80", 8)),
         Expected(2, {kRed, kBlue})},
        {"32 bits, three rows bottom-up", Bitmap(1, 3, 32, 0, {}, QByteArray("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12)),
         Expected(1, {kBlue, kGreen, kRed})},
        {"32 bits, top-down", Bitmap(1, -2, 32, 0, {}, QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8)),
         Expected(1, {kRed, kBlue})},
        // Deeper pixels may carry a table of colours to favour: skipped, never drawn.
        {"24 bits with a colour table", Bitmap(2, 1, 24, 2, kTwoColours, QByteArray("\x00\xFF\x00\xFF\xFF\xFF\0\0", 8)),
         Expected(2, {kGreen, kWhite})},
        {"32 bits with a colour table", Bitmap(2, 1, 32, 2, kTwoColours, QByteArray("\x00\x00\xFF\x00\xFF\x00\x00\x80", 8)),
         Expected(2, {kRed, kBlue})},
        // A negative height stores the rows top-down.
        {"8 bits, top-down", Bitmap(1, -2, 8, 2, kTwoColours, QByteArray("\x01\0\0\0\x00\0\0\0", 8)),
         Expected(1, {kRed, kBlue})},
        {"24 bits, top-down", Bitmap(1, -2, 24, 0, {}, QByteArray("\x00\xFF\x00\0\xFF\xFF\xFF\0", 8)),
         Expected(1, {kGreen, kWhite})},
        {"16 bits, 5-5-5", Bitmap(3, 1, 16, 0, {}, QByteArray("\x00\x7C\xE0\x03\x1F\x00\0\0", 8)),
         Expected(3, {kRed, kGreen, kBlue})},
        {"16 bits, 5-6-5 bit fields", Bitmap(2, 1, 16, 0, Masks(0xF800, 0x07E0, 0x001F), QByteArray("\xE0\x07\x10\x84", 4), kBitFields),
         Expected(2, {kGreen, qRgb(132, 130, 132)})},
        {"32 bits, bit fields of the usual order", Bitmap(1, 1, 32, 0, Masks(0xFF0000, 0xFF00, 0xFF), QByteArray("\x00\x00\xFF\x00", 4), kBitFields),
         Expected(1, {kRed})},
        {"32 bits, bit fields red first", Bitmap(2, 1, 32, 0, Masks(0xFF, 0xFF00, 0xFF0000), QByteArray("\xFF\x00\x00\xFF\x00\x00\x80\xFF", 8), kBitFields),
         Expected(2, {kRed, qRgb(0, 0, 128)})},
        {"32 bits, bit fields and a colour table", Bitmap(1, 1, 32, 2, Masks(0xFF0000, 0xFF00, 0xFF) + kTwoColours, QByteArray("\xFF\x00\x00\x00", 4), kBitFields),
         Expected(1, {kBlue})},
        {"32 bits, bit fields in a longer header", LongHeaderBitmap(1, -2, Masks(0xFF00, 0xFF0000, 0xFF000000), QByteArray("\x00\xFF\x00\x00\x00\x00\x00\xFF", 8)),
         Expected(1, {kRed, kBlue})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticDwg dwg;
        // An 80-byte code-1 entry comes first, so the decoder must step past a non-bitmap entry to
        // reach the bitmap.
        dwg.items = {{1, QByteArray(80, '\0')}, {2, c.dib}};
        const QImage image = Read(dwg.bytes());
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32) == c.expected);
    }
}

// Encodes a single-row PNG of one colour, width pixels across, into memory.
QByteArray Png(QRgb colour, int width = 2)
{
    QImage image(width, 1, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The first bitmap entry wins over later bitmaps and any PNG; a PNG only serves without a bitmap.
TEST(DwgPreview, ChoosesTheFirstBitmapThenThePng)
{
    const QByteArray red = Bitmap(1, 1, 24, 0, {}, QByteArray("\x00\x00\xFF\x00", 4));
    const QByteArray blue = Bitmap(1, 1, 24, 0, {}, QByteArray("\xFF\x00\x00\x00", 4));
    struct Case {
        const char* name;
        std::vector<SyntheticDwg::Item> items;
        QRgb expected;
    } cases[] = {
        {"two bitmaps", {{2, red}, {2, blue}}, kRed},
        {"PNG before the bitmap", {{6, Png(kGreen)}, {2, blue}}, kBlue},
        {"PNG only", {{1, QByteArray(80, '\0')}, {6, Png(kGreen)}, {6, Png(kRed)}}, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticDwg dwg;
        dwg.items = c.items;
        const QImage image = Read(dwg.bytes());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixel(0, 0), c.expected);
    }
}

// Damaged, truncated or absurd files give no picture, and never a read outside the data.
TEST(DwgPreview, HostileFilesGiveNoPicture)
{
    // One 24-bit pixel takes three bytes, padded to four for the row.
    const QByteArray row("\x00\x00\xFF\x00", 4);
    auto withBitmap = [&](const QByteArray& dib) {
        SyntheticDwg dwg;
        dwg.items = {{2, dib}};
        return dwg.bytes();
    };
    // bytes is taken by value, so good itself is never changed.
    auto patched = [](QByteArray bytes, qsizetype at, quint32 value) {
        SyntheticDwg::Put(bytes, at, value);
        return bytes;
    };
    const QByteArray good = withBitmap(Bitmap(1, 1, 24, 0, {}, row));
    // good must decode, so each failure below comes only from its own change.
    ASSERT_FALSE(Read(good).isNull());
    const qsizetype entry = 32 + 21;  // code, start, size
    // With one entry the bitmap starts 9 bytes after the entry, at 62. entry + 1 is the start
    // field and entry + 5 the size field.
    const qsizetype dib = entry + 9;

    SyntheticDwg old;
    old.version = "AC1009";
    old.items = {{2, Bitmap(1, 1, 24, 0, {}, row)}};
    SyntheticDwg noEntries;
    SyntheticDwg headerOnly;
    headerOnly.items = {{1, QByteArray(80, '\0')}};
    SyntheticDwg badPng;
    badPng.items = {{6, QByteArray("\x89PNG\r\n\x1A\n", 8)}};

    struct Case {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"empty file", {}},
        {"version before R13", old.bytes()},
        {"version that is no number", QByteArray("AC2.10") + good.mid(6)},
        {"seeker past the end", patched(good, 13, quint32(good.size()))},
        {"seeker at 2^31", patched(good, 13, 0x80000000u)},
        {"seeker at the last byte", patched(good, 13, quint32(good.size() - 1))},
        {"sentinel damaged", patched(good, 32, 0)},
        {"entry count past the end", QByteArray(good).replace(32 + 20, 1, "\xFF")},
        {"zero entries", noEntries.bytes()},
        {"only the header entry", headerOnly.bytes()},
        {"entry start past the end", patched(good, entry + 1, quint32(good.size()))},
        {"entry start 2^32 - 1", patched(good, entry + 1, 0xFFFFFFFFu)},
        {"entry size 0", patched(good, entry + 5, 0)},
        {"entry size 2^31", patched(good, entry + 5, 0x80000000u)},
        {"entry size one past the end", patched(good, entry + 5, 45)},
        {"header size below 40", patched(good, dib, 12)},
        {"header size past the entry", patched(good, dib, 0x7FFFFFFF)},
        {"width 0", patched(good, dib + 4, 0)},
        {"height 0", patched(good, dib + 8, 0)},
        {"width 2^31 - 1", patched(good, dib + 4, 0x7FFFFFFF)},
        {"height 2^31", patched(good, dib + 8, 0x80000000u)},
        {"compressed", patched(good, dib + 16, 1)},
        {"rows past the entry", withBitmap(Bitmap(2, 2, 24, 0, {}, row))},
        {"8 bits, table past the entry", withBitmap(Bitmap(1, 1, 8, 0, kTwoColours, row))},
        {"8 bits, 257 colours", withBitmap(Bitmap(1, 1, 8, 257, QByteArray(257 * 4, '\0'), row))},
        {"1 bit, 3 colours", withBitmap(Bitmap(1, 1, 1, 3, QByteArray(12, '\0'), row))},
        {"8 bits, 2^30 colours", withBitmap(Bitmap(1, 1, 8, 1 << 30, kTwoColours, row))},
        {"24 bits, 2^30 colours", withBitmap(Bitmap(1, 1, 24, 1 << 30, kTwoColours, row))},
        {"height -2049", patched(good, dib + 8, quint32(-2049))},
        {"24 bits with bit fields", withBitmap(Bitmap(1, 1, 24, 0, Masks(0xFF0000, 0xFF00, 0xFF), row, kBitFields))},
        {"8 bits with bit fields", withBitmap(Bitmap(1, 1, 8, 2, Masks(0xFF0000, 0xFF00, 0xFF) + kTwoColours, row, kBitFields))},
        {"a mask with a gap", withBitmap(Bitmap(1, 1, 32, 0, Masks(0xFF00FF, 0xFF00, 0), row, kBitFields))},
        {"masks past the entry", withBitmap(Bitmap(1, 1, 32, 0, Masks(0xFF0000, 0xFF00, 0xFF).left(8), {}, kBitFields))},
        {"header of 44 bytes with bit fields", withBitmap(Bitmap(1, 1, 32, 0, Masks(0xFF0000, 0xFF00, 0xFF), row, kBitFields, 44))},
        {"undecodable PNG", badPng.bytes()},
        {"PNG of 5000 pixels across", [&] {
             SyntheticDwg dwg;
             dwg.items = {{6, Png(kRed, 5000)}};
             return dwg.bytes();
         }()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Read(c.file).isNull()) << c.name;

    // Bit counts 0, 2 and 64 are not depths the header may give, so they are refused.
    for (int bits : {0, 2, 64})
        EXPECT_TRUE(Read(withBitmap(Bitmap(1, 1, bits, 0, QByteArray(64, '\0'), QByteArray(64, '\0')))).isNull()) << bits << " bits";

    // Every prefix shorter than good, down to an empty file, must give no picture.
    for (qsizetype size = 0; size < good.size(); ++size)
        EXPECT_TRUE(Read(good.left(size)).isNull()) << "cut to " << size << " bytes";
}

// A device of a given size that holds the given bytes at its start and zeros after them, and
// counts the bytes read from it.
class SparseDevice final : public QIODevice {
public:
    // Unbuffered mode sends each read straight to readData, so bytesRead counts what the reader
    // asked for and not a buffer's read-ahead.
    SparseDevice(QByteArray start, qint64 size) : start_(std::move(start)), size_(size) { open(ReadOnly | Unbuffered); }

    // Not sequential, so the reader may seek to the offsets the file names.
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    qint64 bytesRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A read stops at the device's size, and bytes past start_ read as zeros.
        const qint64 n = std::min(maxSize, size_ - pos());
        for (qint64 i = 0; i < n; ++i)
            data[i] = pos() + i < start_.size() ? start_[pos() + i] : '\0';
        bytesRead += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray start_;
    qint64 size_;
};

// An entry that claims 60 MB costs only what its header accounts for, whether the header is
// refused or makes a small picture.
TEST(DwgPreview, HugeEntryIsJudgedByItsHeader)
{
    // 60 MiB, far more than any picture accepted here.
    constexpr qint64 kClaimed = 60 * 1024 * 1024;
    const QByteArray red = Bitmap(1, 1, 24, 0, {}, QByteArray("\x00\x00\xFF\x00", 4));
    struct Case {
        const char* name;
        QByteArray dib;
        bool decodes;
    } cases[] = {
        {"a 1 x 1 picture", red, true},
        {"width 0", Bitmap(0, 1, 24, 0, {}, {}), false},
        {"width 3000", Bitmap(3000, 1, 24, 0, {}, {}), false},
        {"PNG of 5000 pixels across", Png(kRed, 5000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticDwg dwg;
        // The case name picks the entry code: names starting with P are PNG entries (6), the
        // others bitmaps (2).
        dwg.items = {{c.name[0] == 'P' ? 6 : 2, c.dib}};
        QByteArray file = dwg.bytes();
        // 32 + 21 + 5 is the size field of the only entry, which now claims kClaimed bytes.
        SyntheticDwg::Put(file, 32 + 21 + 5, quint32(kClaimed));
        // The device is long enough that the claimed entry lies wholly inside it, so only the
        // decoder's own limits can keep it from reading the whole claim.
        SparseDevice device(file, file.size() + kClaimed);
        const QImage image = ReadDwgPreview(device);
        EXPECT_EQ(!image.isNull(), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(image.pixel(0, 0), kRed);
        }
        // Fewer than 4096 bytes read shows the decision rests on the header, even when the picture
        // decodes.
        EXPECT_LT(device.bytesRead, 4096);
    }
}

// Reading a preview never waits: a pipe (or any file that is not a regular file) named like a
// drawing gives no picture at once, with or without a writer.
TEST(DwgPreview, SpecialFilesGiveNoPictureWithoutWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath(QStringLiteral("x.dwg"));
    // A named pipe with no writer, which would block a reader that opened it to read. A folder and
    // /dev/zero are further files that are not regular.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(ReadDwgPreview(pipe).isNull());
    EXPECT_TRUE(ReadDwgPreview(dir.path()).isNull());
    EXPECT_TRUE(ReadDwgPreview(QStringLiteral("/dev/zero")).isNull());
}

// The section may sit anywhere, even as the last bytes of the file, after the picture data.
TEST(DwgPreview, SectionAtTheVeryEnd)
{
    // The bitmap data sits at 32, right after the padded version, and the offset at 13 points past
    // it to a section placed at the very end.
    const QByteArray dib = Bitmap(1, 1, 24, 0, {}, QByteArray("\x00\x00\xFF\x00", 4));
    QByteArray file("AC1018");
    file.resize(32, '\0');
    const auto start = quint32(file.size());
    file.append(dib);
    SyntheticDwg::Put(file, 13, quint32(file.size()));
    file.append("\x1F\x25\x6D\x07\xD4\x36\x28\x28\x9D\x57\xCA\x3F\x9D\x44\x10\x2B", 16);
    file.append(4, '\0');
    // One entry, code 2, whose start and size fields are the file's last eight bytes.
    file.append('\x01');
    file.append('\x02');
    SyntheticDwg::Append(file, start);
    SyntheticDwg::Append(file, quint32(dib.size()));

    EXPECT_EQ(Read(file).pixel(0, 0), kRed);
    // Cutting one byte leaves the size field incomplete, so no picture results.
    EXPECT_TRUE(Read(file.chopped(1)).isNull());
}

TEST(DwgPreview, MissingFileGivesNoPicture)
{
    EXPECT_TRUE(ReadDwgPreview(QStringLiteral("/nonexistent/block.dwg")).isNull());
}

} // namespace
} // namespace blockdock
