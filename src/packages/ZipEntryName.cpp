/*
 * Turns the raw name bytes of a zip entry into a QString and back. Decoding tries, in a fixed
 * order, the UTF-8 flag, an Info-ZIP Unicode Path extra field whose CRC still matches the raw
 * name, UTF-8 for archives made on Unix, strict GBK, then UTF-8, and finally lenient GBK. Encoding
 * prefers GBK and falls back to flagged UTF-8. Each GBK call opens its own ICU converter and
 * closes it on return, so no converter state is shared between calls.
 */
#include "ZipEntryName.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <zlib.h>

#include <memory>
#include <optional>

namespace blockdock {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenGbk()
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU writes its error into status; the converter is returned only when opening succeeded,
    // otherwise the caller gets null.
    Converter converter(ucnv_open("GBK", &status));
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

// Strict: none when raw holds a byte sequence GBK does not assign.
std::optional<QString> DecodeGbk(const QByteArray& raw, bool strict)
{
    const Converter converter = OpenGbk();
    if (!converter)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Without the STOP callback ICU puts substitution characters in place of unassigned bytes and
    // still reports success, which is what the lenient fallback relies on.
    if (strict)
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Sized for one UTF-16 unit per input byte plus one. If the buffer were too small, ICU would
    // report an overflow status and the function would return none.
    QString text(raw.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), raw.constData(),
                                         static_cast<int32_t>(raw.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // length counts the UTF-16 units written, so the unused tail of the buffer is cut off.
    text.resize(length);
    return text;
}

std::optional<QString> DecodeUtf8(const QByteArray& raw)
{
    // Stateless, so each name is decoded on its own and no partial sequence carries over to the
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

quint16 Read16(const QByteArray& bytes, qsizetype at)
{
    // Little-endian, as zip fields are: the bytes 0x75 0x70 give 0x7075.
    return static_cast<quint16>(static_cast<quint8>(bytes[at]) | static_cast<quint8>(bytes[at + 1]) << 8);
}

// The name of an Info-ZIP Unicode Path field (id 0x7075: version 1, CRC-32 of the header's name,
// the name in UTF-8) that still belongs to raw.
std::optional<QString> UnicodePathName(const QByteArray& raw, const QByteArray& extraField)
{
    // Each extra-field record is a 2-byte id, a 2-byte data size, then the data. The loop stops at
    // a record whose header or data would run past the end.
    for (qsizetype at = 0; at + 4 <= extraField.size();) {
        const quint16 id = Read16(extraField, at);
        const qsizetype size = Read16(extraField, at + 2);
        const qsizetype data = at + 4;
        if (data + size > extraField.size())
            break;
        // The data must hold at least a version byte and a 4-byte CRC. Anything beyond those 5
        // bytes is the name, so size 9 leaves a 4-byte name.
        if (id == 0x7075 && size >= 5 && extraField[data] == 1) {
            const quint32 crc = static_cast<quint32>(Read16(extraField, data + 1)) | static_cast<quint32>(Read16(extraField, data + 3)) << 16;
            const uLong actual = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(raw.constData()),
                                       static_cast<uInt>(raw.size()));
            // A CRC that does not match means the legacy name no longer fits this field, so the
            // field is skipped and later records are still searched.
            if (actual == crc)
                return DecodeUtf8(extraField.mid(data + 5, size - 5));
        }
        at = data + size;
    }
    return std::nullopt;
}

// Empty when GBK cannot hold every character.
QByteArray EncodeGbk(const QString& name)
{
    const Converter converter = OpenGbk();
    if (!converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    QByteArray bytes(name.size() * 2 + 1, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter.get(), bytes.data(), static_cast<int32_t>(bytes.size()),
                                           reinterpret_cast<const UChar*>(name.constData()),
                                           static_cast<int32_t>(name.size()), &status);
    if (U_FAILURE(status))
        return {};
    bytes.resize(length);
    return bytes;
}

} // namespace

QString DecodeZipEntryName(const QByteArray& raw, bool utf8Flag, const QByteArray& extraField, bool madeOnUnix)
{
    if (utf8Flag)
        return QString::fromUtf8(raw);
    // An empty Unicode Path name is ignored and decoding falls through to the legacy name.
    if (std::optional<QString> unicode = UnicodePathName(raw, extraField); unicode && !unicode->isEmpty())
        return *unicode;
    if (madeOnUnix) {
        if (std::optional<QString> utf8 = DecodeUtf8(raw))
            return *utf8;
    }
    if (std::optional<QString> gbk = DecodeGbk(raw, true))
        return *gbk;
    if (std::optional<QString> utf8 = DecodeUtf8(raw))
        return *utf8;
    // Neither: the GBK reading, with substitution characters where the bytes make no sense.
    return DecodeGbk(raw, false).value_or(QString::fromLatin1(raw));
}

EncodedZipName EncodeZipEntryName(const QString& name)
{
    // An empty name gives empty bytes with the flag clear.
    if (name.isEmpty())
        return {};
    QByteArray gbk = EncodeGbk(name);
    // Once the name is known to be non-empty, an empty GBK result can only mean failure. An
    // ASCII-only name encodes to the same bytes in GBK and stays unflagged.
    if (!gbk.isEmpty())
        return {gbk, false};
    return {name.toUtf8(), true};
}

} // namespace blockdock
