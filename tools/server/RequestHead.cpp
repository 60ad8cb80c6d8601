#include "RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace blockdock::server {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<RequestHead> ParseRequestHead(std::string_view head)
{
    const auto lineEnd = std::min(head.find("\r\n"), head.size());
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto targetStart = requestLine.find(' ');
    const auto targetEnd = targetStart == std::string_view::npos ? targetStart : requestLine.find(' ', targetStart + 1);
    if (targetEnd == std::string_view::npos)
        return std::nullopt;
    const std::string_view target = requestLine.substr(targetStart + 1, targetEnd - targetStart - 1);

    RequestHead parsed;
    parsed.path = target.substr(0, target.find('?'));
    std::optional<std::size_t> length;
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        const auto next = std::min(head.find("\r\n", at), head.size());
        const std::string_view line = head.substr(at, next - at);
        at = next + 2;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = Trimmed(line.substr(0, colon));
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            // Repeated lengths that differ would let two readers see two different bodies.
            std::size_t number = 0;
            const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || status != std::errc() || end != value.data() + value.size() || (length && *length != number))
                return std::nullopt;
            length = number;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            parsed.chunked = true;
        } else if (EqualsIgnoringCase(name, "Expect")) {
            parsed.expectContinue = EqualsIgnoringCase(value, "100-continue");
        }
    }
    parsed.bodyLength = parsed.chunked ? 0 : length.value_or(0);
    return parsed;
}

}  // namespace blockdock::server
