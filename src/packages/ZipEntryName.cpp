#include "ZipEntryName.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <memory>

namespace blockdock {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenGbk()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("GBK", &status));
    return U_SUCCESS(status) ? std::move(converter) : nullptr;
}

QString DecodeGbk(const QByteArray& raw)
{
    const Converter converter = OpenGbk();
    if (!converter)
        return QString::fromLatin1(raw);
    QString text(raw.size() + 1, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                         static_cast<int32_t>(text.size()), raw.constData(),
                                         static_cast<int32_t>(raw.size()), &status);
    text.resize(U_SUCCESS(status) ? length : 0);
    return text;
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

QString DecodeZipEntryName(const QByteArray& raw, bool utf8Flag)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (utf8Flag || !utf8.hasError())
        return text;
    return DecodeGbk(raw);
}

EncodedZipName EncodeZipEntryName(const QString& name)
{
    if (name.isEmpty())
        return {};
    QByteArray gbk = EncodeGbk(name);
    if (!gbk.isEmpty())
        return {gbk, false};
    return {name.toUtf8(), true};
}

} // namespace blockdock
