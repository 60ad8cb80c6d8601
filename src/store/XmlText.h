#pragma once
// The XML files and replies the store reads come in UTF-8, UTF-16 or the Chinese legacy code page,
// with or without a byte-order mark. They are decoded to text first and always parsed as UTF-8.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace blockdock {

// The encoding named by the XML declaration that opens text, or empty text.
QString DeclaredEncoding(const QString& text);

// A byte-order mark decides; otherwise a UTF-16 opening "<?" in either byte order; otherwise the
// declaration's encoding when ICU knows it as an 8-bit one; otherwise UTF-8.
QString DecodeXmlBytes(const QByteArray& bytes);

// The bytes of text in the encoding its declaration names (GB2312 and GBK as GBK, UTF-16 with a
// byte-order mark), else UTF-8. Text the named code page cannot hold, or that DecodeXmlBytes would
// not read back unchanged from it, is written as UTF-8 with a byte-order mark instead, so nothing
// is lost and readers still decode it.
QByteArray EncodeXmlText(const QString& text);

// True when text is well-formed XML with at least one element; doc then holds it.
bool ParseXmlText(const QString& text, pugi::xml_document& doc);

// False, with an empty document, when the file is missing, unreadable or does not parse.
bool LoadXmlFile(const QString& path, pugi::xml_document& doc);

inline QString XmlString(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace blockdock
