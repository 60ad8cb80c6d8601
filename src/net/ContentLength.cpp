/*
 * Checks a reply's Content-Length values: each, once stripped of spaces, tabs and line ends, must
 * equal the first, which must be one to 18 decimal digits.
 */
#include "ContentLength.h"

#include <algorithm>

namespace blockdock {
namespace {

// Line ends are stripped too, so a value taken with its CR LF still compares equal.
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
    if (first.empty() || first.size() > 18 || !std::all_of(first.begin(), first.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    return std::all_of(values.begin(), values.end(), [&](std::string_view value) { return Trimmed(value) == first; });
}

} // namespace blockdock
