#pragma once
// The bytes of zip entry names. The maker's packages name entries in GBK (code page 936); other
// tools write UTF-8, flagged, or with an Info-ZIP Unicode Path extra field beside a legacy name.

#include <QByteArray>
#include <QString>

namespace blockdock {

// General purpose bit 11: the name is UTF-8.
inline constexpr unsigned long kZipUtf8Flag = 1u << 11;

// UTF-8 when flagged, or the UTF-8 name of a Unicode Path extra field (0x7075) whose CRC matches
// raw. Otherwise, for an archive made on Unix (Info-ZIP and libarchive there write UTF-8 names
// without the flag), UTF-8 when raw is valid UTF-8. Otherwise GBK, and UTF-8 only when raw is not
// valid GBK but is valid UTF-8: many GBK names are valid UTF-8 too, and would come out as other
// characters.
QString DecodeZipEntryName(const QByteArray& raw, bool utf8Flag, const QByteArray& extraField = {}, bool madeOnUnix = false);

// The "version made by" host of an entry (its upper byte) is Unix.
inline constexpr bool IsMadeOnUnix(unsigned long versionMadeBy)
{
    return (versionMadeBy >> 8) == 3;
}

struct EncodedZipName {
    QByteArray bytes;
    bool utf8 = false;  // set the UTF-8 flag on the entry
};

// GBK; a name holding characters GBK lacks is written in UTF-8 instead, flagged, rather than
// with substitution characters that would name another file.
EncodedZipName EncodeZipEntryName(const QString& name);

} // namespace blockdock
