// The pinyin matcher over any query and name (the input's first line and the rest, as UTF-8): the
// signature never hides a match, a name read from UTF-8 matches as it does read from UTF-16, and a
// name's own text always finds it.
#include "PinyinMatch.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view utf8Name = input.substr(std::min(lineEnd + 1, input.size()));
    const QString text = QString::fromUtf8(input.data(), static_cast<qsizetype>(lineEnd));
    const QString name = QString::fromUtf8(utf8Name.data(), static_cast<qsizetype>(utf8Name.size()));

    const blockdock::PinyinQuery query(text);
    const bool matched = query.matches(name, blockdock::PinyinSignature(name));
    if (matched != query.matches(name, ~std::uint64_t{0}))
        std::abort();
    // Bad UTF-8 decodes to U+FFFD in both readers, one per bad sequence in Qt's, maybe more in ours.
    if (name.toUtf8() == QByteArray(utf8Name.data(), static_cast<qsizetype>(utf8Name.size()))
        && query.matches(utf8Name, blockdock::PinyinSignature(utf8Name)) != matched)
        std::abort();
    // "u:" in a query reads as ü, in a name as u.
    const blockdock::PinyinQuery itself(name);
    if (!itself.isEmpty() && !name.contains(QStringLiteral("u:"), Qt::CaseInsensitive) && !name.contains(QStringLiteral("u："), Qt::CaseInsensitive)
        && !itself.matches(name, blockdock::PinyinSignature(name)))
        std::abort();
    return 0;
}
