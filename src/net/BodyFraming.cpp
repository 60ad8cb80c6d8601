/*
 * Implements the framing checks: Content-Length values must be one identical decimal run, and a
 * chunk size line must be hexadecimal that fits a signed 64-bit count, optionally followed by
 * blanks and an extension.
 */
#include "BodyFraming.h"

#include <charconv>
#include <limits>

namespace blockdock {
namespace {

std::string_view Trimmed(std::string_view value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!value.empty() && blank(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && blank(value.back()))
        value.remove_suffix(1);
    return value;
}

} // namespace

bool ContentLengthsAgree(const std::vector<std::string_view>& values)
{
    if (values.empty())
        return true;
    const std::string_view first = Trimmed(values.front());
    // At most 18 digits keeps the value below the signed 64-bit limit; "+5", "0x10" or an empty
    // field fail.
    if (first.empty() || first.size() > 18 || !std::all_of(first.begin(), first.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    // Each value, the first included, is compared after trimming, so " 12" and "12\r\n" agree.
    return std::all_of(values.begin(), values.end(), [&](std::string_view value) { return Trimmed(value) == first; });
}

std::int64_t ChunkSize(std::string_view line)
{
    std::uint64_t size = 0;
    const char* end = line.data() + line.size();
    auto [next, error] = std::from_chars(line.data(), end, size, 16);
    // A non-hex start or a size above the int64 maximum gives -1; "1f40 ;x" gives 8000.
    if (error != std::errc() || size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return -1;
    while (next != end && (*next == ' ' || *next == '\t'))
        ++next;
    return next == end || *next == ';' ? static_cast<std::int64_t>(size) : -1;
}

} // namespace blockdock
