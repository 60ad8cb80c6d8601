/*
 * Parses decimal text without regard to the process locale, with C-library leniency: blanks are
 * skipped, one sign is allowed, the longest numeric prefix counts and no number gives 0. Integers
 * are accumulated in 64 bits and clamped to int. Doubles take the ASCII prefix and hand it to
 * std::from_chars.
 */
#include "Decimal.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>

namespace blockdock {
namespace {

bool IsBlank(QChar c)
{
    // The same six characters isspace accepts in the C locale.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

qsizetype SkipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i;
}

} // namespace

int DecimalToInt(QStringView text)
{
    qsizetype i = SkipBlanks(text);
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Stopping just past INT_MAX + 1 keeps the 64-bit sum from overflowing yet still lets
        // "-2147483648" come out exact; "99999999999" stops early and clamps to INT_MAX.
        if (value > std::int64_t(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double DecimalToDouble(QStringView text)
{
    qsizetype i = SkipBlanks(text);
    std::string ascii;
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        ascii.push_back(static_cast<char>(text[i].unicode()));
    const char* begin = ascii.data();
    // std::from_chars rejects a leading '+' but accepts '-', so only '+' is skipped.
    if (!ascii.empty() && ascii[0] == '+')
        ++begin;
    if (begin != ascii.data() + ascii.size() && (*begin == '-' || *begin == '+') && begin != ascii.data())
        return 0;  // "+-1" is no number
    double value = 0;
    const auto result = std::from_chars(begin, ascii.data() + ascii.size(), value, std::chars_format::general);
    // No digits, or a value out of range, makes from_chars report an error, which gives 0.
    return result.ec == std::errc() ? value : 0;
}

} // namespace blockdock
