#pragma once
// Archives for the zip tests, written with minizip, and byte surgery on them for the damaged ones.

#include <QByteArray>
#include <QString>

#include <utility>

#include <vector>

namespace blockdock::test {

struct ZipDate {
    int year = 2021, month = 3, day = 4, hour = 5, minute = 6, second = 8;
};

struct ZipEntry {
    enum Option {
        Utf8Flag = 1,
        SymbolicLink = 2,  // Unix host, link mode; content is the link target
        Stored = 4,        // no compression
    };
    ZipEntry(QByteArray name, QByteArray content = {}, int options = 0)
        : name(std::move(name)), content(std::move(content)), options(options) {}

    QByteArray name;     // raw bytes as stored
    QByteArray content;  // a name ending in "/" is a folder entry
    int options = 0;
    ZipDate date;
    QByteArray extraField;  // written in both the local and the central header
};

// An Info-ZIP Unicode Path extra field (0x7075) for an entry whose header name is raw: crcOf
// gives the name its CRC is taken of, raw itself when it is to match.
QByteArray UnicodePathField(const QString& name, const QByteArray& crcOf);

void WriteZip(const QString& path, const std::vector<ZipEntry>& entries);

// The names, raw, and flags of an archive's entries, in order; empty when it cannot be read.
struct ListedEntry {
    QByteArray name;
    bool utf8Flag = false;
    QByteArray content;
};
std::vector<ListedEntry> ListZip(const QString& path);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Changes a field of entry index in both its local and its central header.
enum class ZipField { Crc, UncompressedSize };
void PatchZipField(const QString& path, int index, ZipField field, quint32 value);

} // namespace blockdock::test
