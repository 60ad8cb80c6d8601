/*
 * Turns XML bytes into text and back. Decoding picks an encoding from a byte-order mark, a UTF-16
 * opening or the declaration, and uses ICU for any page other than UTF-8. Encoding writes in the
 * declared page only when decoding the result returns the same text; otherwise it falls back to
 * UTF-8 with a mark. Parsing always hands pugixml UTF-8 with any leading mark removed, so the
 * declared encoding never steers pugixml.
 */
#include "XmlText.h"

#include <QFile>
#include <QRegularExpression>

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>

namespace blockdock {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// Lets unique_ptr close ICU converters on every return path.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

bool IsUtf8Name(const QByteArray& name)
{
    // ucnv_compareNames ignores case and punctuation in labels, so "utf-8" and "Utf8" both match.
    return ucnv_compareNames(name.constData(), "UTF-8") == 0 || ucnv_compareNames(name.constData(), "UTF8") == 0;
}

// GB2312 labels are read and written as GBK, its superset, as the maker's files are.
Converter OpenConverter(const QString& label)
{
    QByteArray name = label.toLatin1();
    if (ucnv_compareNames(name.constData(), "GB2312") == 0)
        name = "GBK";
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    // An unknown label gives null, which callers treat as having no usable page.
    if (U_FAILURE(status))
        return nullptr;
    return converter;
}

QString FromIcu(const icu::UnicodeString& text)
{
    // ICU and Qt both hold UTF-16 code units, so the buffer is copied without conversion.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString Decode(const char* data, qsizetype size, const char* codepage)
{
    return FromIcu(icu::UnicodeString(data, static_cast<int32_t>(size), codepage));
}

QByteArray Utf16WithMark(const QString& text)
{
    // Writes the little-endian mark, then each code unit low byte first. A surrogate pair passes
    // through as two units.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Empty when the converter cannot hold every character of text.
QByteArray EncodeStrictly(UConverter* converter, const QString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // The stop callback makes any unmappable character fail the whole conversion instead of being
    // replaced by a substitute.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = static_cast<int32_t>(text.size());
    // The buffer is sized for the worst case, and the result is truncated to the bytes actually
    // written.
    QByteArray bytes(UCNV_GET_MAX_BYTES_FOR_STRING(length, ucnv_getMaxCharSize(converter)), Qt::Uninitialized);
    // Reset, so only the outcome of the conversion itself is tested.
    status = U_ZERO_ERROR;
    const int32_t written = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()), source, length, &status);
    if (U_FAILURE(status))
        return {};
    bytes.truncate(written);
    return bytes;
}

} // namespace

QString DeclaredEncoding(const QString& text)
{
    static const QRegularExpression declaration(
        QStringLiteral(R"(^\x{FEFF}?<\?xml\s[^>]*?\bencoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"));
    // Only the first 512 characters are searched. The declaration must open the text, after an
    // optional mark.
    const QRegularExpressionMatch match = declaration.match(QStringView(text).left(512));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString DecodeXmlBytes(const QByteArray& bytes)
{
    const auto starts = [&bytes](const char* mark, qsizetype size) { return bytes.startsWith(QByteArrayView(mark, size)); };
    // The UTF-32LE mark begins with the UTF-16LE one, so it must be tested first. Testing UTF-16LE
    // first would misread UTF-32LE files.
    if (starts("\xEF\xBB\xBF", 3))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (starts("\xFF\xFE\0\0", 4))
        return Decode(bytes.constData() + 4, bytes.size() - 4, "UTF-32LE");
    if (starts("\0\0\xFE\xFF", 4))
        return Decode(bytes.constData() + 4, bytes.size() - 4, "UTF-32BE");
    if (starts("\xFF\xFE", 2))
        return Decode(bytes.constData() + 2, bytes.size() - 2, "UTF-16LE");
    if (starts("\xFE\xFF", 2))
        return Decode(bytes.constData() + 2, bytes.size() - 2, "UTF-16BE");
    // With no mark, "<?" written as UTF-16 code units reveals the byte order.
    if (starts("<\0?\0", 4))
        return Decode(bytes.constData(), bytes.size(), "UTF-16LE");
    if (starts("\0<\0?", 4))
        return Decode(bytes.constData(), bytes.size(), "UTF-16BE");

    // Latin-1 maps each byte to one character, so an ASCII declaration is found whatever 8-bit
    // page follows it.
    const QString label = DeclaredEncoding(QString::fromLatin1(bytes.left(512)));
    if (!label.isEmpty() && !IsUtf8Name(label.toLatin1())) {
        // Only pages whose smallest character is one byte are used here; any other label falls
        // through to UTF-8.
        if (const Converter converter = OpenConverter(label); converter && ucnv_getMinCharSize(converter.get()) == 1) {
            UErrorCode status = U_ZERO_ERROR;
            return FromIcu(icu::UnicodeString(bytes.constData(), static_cast<int32_t>(bytes.size()), converter.get(), status));
        }
    }
    return QString::fromUtf8(bytes);
}

QByteArray EncodeXmlText(const QString& text)
{
    // The mark is removed, so the declaration match and the output bytes see only the body.
    const QString body = text.startsWith(QChar(kByteOrderMark)) ? text.mid(1) : text;
    const QString label = DeclaredEncoding(body);
    if (label.isEmpty() || IsUtf8Name(label.toLatin1()))
        return body.toUtf8();
    const Converter converter = OpenConverter(label);
    if (!converter)
        return body.toUtf8();
    if (ucnv_getMinCharSize(converter.get()) > 1)
        return Utf16WithMark(body);  // any UTF-16 or UTF-32 label: little-endian UTF-16 with its mark
    // An empty result from non-empty text means a character the page cannot hold. That case and a
    // failed round trip both produce UTF-8 behind a mark, which DecodeXmlBytes checks before
    // anything else.
    QByteArray bytes = EncodeStrictly(converter.get(), body);
    // The reader must get the same text back: not so for EBCDIC pages or BOCU-1, whose bytes hide
    // the declaration, nor for stateful pages such as HZ.
    if ((bytes.isEmpty() && !body.isEmpty()) || DecodeXmlBytes(bytes) != body)
        return QByteArray("\xEF\xBB\xBF") + body.toUtf8();
    return bytes;
}

bool ParseXmlText(const QString& text, pugi::xml_document& doc)
{
    // pugixml is told the input is UTF-8, so it ignores whatever encoding the declaration names.
    const QByteArray utf8 = (text.startsWith(QChar(kByteOrderMark)) ? text.mid(1) : text).toUtf8();
    const pugi::xml_parse_result result = doc.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                                          pugi::parse_default, pugi::encoding_utf8);
    // Text that parses but holds no element, such as a declaration alone, also counts as failure
    // and empties doc.
    if (result && doc.document_element())
        return true;
    doc.reset();
    return false;
}

bool LoadXmlFile(const QString& path, pugi::xml_document& doc)
{
    QFile file(path);
    // A file that cannot be opened empties doc too, the same as a parse failure.
    if (!file.open(QIODevice::ReadOnly)) {
        doc.reset();
        return false;
    }
    return ParseXmlText(DecodeXmlBytes(file.readAll()), doc);
}

} // namespace blockdock
