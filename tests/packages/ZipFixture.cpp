/*
 * Test helpers that build zip archives through minizip, read them back entry by entry, make an
 * Info-ZIP Unicode Path extra field, and overwrite header fields of an existing archive. WriteZip
 * lets each entry choose compression, the UTF-8 flag, a Unix symlink mode and an extra field.
 * ListZip returns raw name bytes, the UTF-8 flag and the content. PatchZipField walks from the
 * end-of-central-directory record to the chosen central header and writes the same value into it
 * and its local header. Failures are gtest assertions, which return from the helper early.
 */
#include "ZipFixture.h"

#include <QFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace blockdock::test {
namespace {

quint32 Read32(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    // Little-endian. p[3] is widened before the shift because unsigned char promotes to int, and
    // 0x80 << 24 overflows int. Bytes 50 4b 01 02 give 0x02014b50.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}

quint16 Read16(const QByteArray& bytes, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return static_cast<quint16>(p[0] | (p[1] << 8));
}

void Write32(QByteArray& bytes, qsizetype at, quint32 value)
{
    // Writes little-endian over four bytes that must already exist at at.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Offsets of the field in a local header and in a central header.
std::pair<int, int> FieldOffsets(ZipField field)
{
    // Per the zip format, CRC-32 sits at 14 in a local header and 16 in a central header. Any
    // other field maps to the uncompressed size, at 22 and 24.
    return field == ZipField::Crc ? std::pair{14, 16} : std::pair{22, 24};
}

} // namespace

void WriteZip(const QString& path, const std::vector<ZipEntry>& entries)
{
    zipFile archive = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(archive, nullptr) << path.toStdString();
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        // minizip's tm_zip counts months from zero, hence month - 1.
        info.tmz_date = {static_cast<uInt>(entry.date.second), static_cast<uInt>(entry.date.minute),
                         static_cast<uInt>(entry.date.hour), static_cast<uInt>(entry.date.day),
                         static_cast<uInt>(entry.date.month - 1), static_cast<uInt>(entry.date.year)};
        uLong madeBy = 0;
        if (entry.options & ZipEntry::SymbolicLink) {
            // Made-by host 3 is Unix. The high 16 bits of the external attributes carry the Unix
            // mode, and S_IFLNK marks the entry as a symlink.
            madeBy = 3u << 8;
            info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
        }
        const bool stored = entry.options & ZipEntry::Stored;
        const int method = stored ? 0 : Z_DEFLATED;
        const auto extraSize = static_cast<uInt>(entry.extraField.size());
        const void* extra = extraSize ? entry.extraField.constData() : nullptr;
        // The same extra field goes in both local and central headers; -MAX_WBITS selects raw
        // deflate, and flag bit 11 is the UTF-8 name flag.
        ASSERT_EQ(zipOpenNewFileInZip4_64(archive, entry.name.constData(), &info, extra, extraSize, extra, extraSize, nullptr, method,
                                          stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, (entry.options & ZipEntry::Utf8Flag) ? 1u << 11 : 0u, 0),
                  ZIP_OK);
        // Folder entries have no content, so nothing is written for them.
        if (!entry.content.isEmpty()) {
            ASSERT_EQ(zipWriteInFileInZip(archive, entry.content.constData(), static_cast<unsigned>(entry.content.size())),
                      ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(archive), ZIP_OK);
    }
    ASSERT_EQ(zipClose(archive, nullptr), ZIP_OK);
}

QByteArray UnicodePathField(const QString& name, const QByteArray& crcOf)
{
    const QByteArray utf8 = name.toUtf8();
    // crc32(0, nullptr, 0) yields the initial value. The CRC covers crcOf, not name, so passing a
    // different header name makes the field apply to another name.
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(crcOf.constData()), static_cast<uInt>(crcOf.size()));
    QByteArray field(9, '\0');
    field[0] = 0x75;
    field[1] = 0x70;
    // Data size counts the version byte and the 4-byte CRC ahead of the name: "椅子.dwg" is 10 UTF-8
    // bytes, giving 15.
    const auto size = static_cast<quint16>(5 + utf8.size());
    field[2] = static_cast<char>(size & 0xFF);
    field[3] = static_cast<char>(size >> 8);
    field[4] = 1;
    Write32(field, 5, static_cast<quint32>(crc));
    return field + utf8;
}

std::vector<ListedEntry> ListZip(const QString& path)
{
    std::vector<ListedEntry> listed;
    unzFile archive = unzOpen64(QFile::encodeName(path).constData());
    if (!archive)
        return listed;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[65536];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // The name is cut to size_filename, so no terminator is needed.
        ListedEntry entry{QByteArray(name, static_cast<qsizetype>(info.size_filename)), (info.flag & (1u << 11)) != 0, {}};
        if (unzOpenCurrentFile(archive) == UNZ_OK) {
            char buffer[8192];
            // The loop ends at 0 (end) or on a negative error, keeping what was read.
            for (int read; (read = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0;)
                entry.content.append(buffer, read);
            unzCloseCurrentFile(archive);
        }
        listed.push_back(entry);
    }
    unzClose(archive);
    return listed;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void PatchZipField(const QString& path, int index, ZipField field, quint32 value)
{
    QByteArray bytes = ReadBytes(path);
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GE(end, 0) << "no end of central directory";
    // Offset 16 of the end record holds where the central directory starts.
    qsizetype central = Read32(bytes, end + 16);
    for (int i = 0; i < index; ++i)
        central += 46 + Read16(bytes, central + 28) + Read16(bytes, central + 30) + Read16(bytes, central + 32);
    ASSERT_EQ(Read32(bytes, central), 0x02014b50u);
    // Offset 42 of a central header holds its local header's offset.
    const qsizetype local = Read32(bytes, central + 42);
    const auto [localOffset, centralOffset] = FieldOffsets(field);
    Write32(bytes, central + centralOffset, value);
    Write32(bytes, local + localOffset, value);
    WriteBytes(path, bytes);
}

} // namespace blockdock::test
