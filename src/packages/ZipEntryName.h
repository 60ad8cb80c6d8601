#pragma once
// The bytes of zip entry names. The maker's packages name entries in GBK (code page 936); other
// tools write UTF-8, flagged or not.

#include <QByteArray>
#include <QString>

namespace blockdock {

// General purpose bit 11: the name is UTF-8.
inline constexpr unsigned long kZipUtf8Flag = 1u << 11;

// UTF-8 when flagged or when the bytes are valid UTF-8, otherwise GBK.
QString DecodeZipEntryName(const QByteArray& raw, bool utf8Flag);

struct EncodedZipName {
    QByteArray bytes;
    bool utf8 = false;  // set the UTF-8 flag on the entry
};

// GBK; a name holding characters GBK lacks is written in UTF-8 instead, flagged, rather than
// with substitution characters that would name another file.
EncodedZipName EncodeZipEntryName(const QString& name);

} // namespace blockdock
