#include "RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <vector>

namespace blockdock::server {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsToken(std::string_view text)
{
    constexpr std::string_view kMarks = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || kMarks.find(c) != std::string_view::npos;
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

// CR only before LF, LF only after CR, and no NUL: readers that end lines differently then
// cannot see other fields than ours.
bool HasCleanLineEnds(std::string_view head)
{
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (head[i] == '\0' || (head[i] == '\r' && (i + 1 == head.size() || head[i + 1] != '\n')) ||
            (head[i] == '\n' && (i == 0 || head[i - 1] != '\r')))
            return false;
    }
    return true;
}

// "METHOD SP target SP HTTP/d.d", with exactly one space between the parts.
bool ParseRequestLine(std::string_view line, std::string_view& target, std::string_view& version)
{
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
        return false;
    target = line.substr(first + 1, second - first - 1);
    version = line.substr(second + 1);
    const bool targetClean = std::all_of(target.begin(), target.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && c != 0x7F;
    });
    return IsToken(line.substr(0, first)) && !target.empty() && targetClean && version.size() == 8 && version.starts_with("HTTP/") &&
           std::isdigit(static_cast<unsigned char>(version[5])) && version[6] == '.' && std::isdigit(static_cast<unsigned char>(version[7]));
}

// The decision on the list of transfer codings, in the order they were applied.
std::string_view CheckCodings(const std::vector<std::string_view>& codings)
{
    if (codings.empty() || !EqualsIgnoringCase(codings.back(), "chunked"))
        return kBadRequest;
    for (std::size_t i = 0; i + 1 < codings.size(); ++i) {
        // Chunked twice, or a coding after the chunks: the body's end cannot be found.
        const auto name = Trimmed(codings[i].substr(0, codings[i].find(';')));
        if (!IsToken(name) || EqualsIgnoringCase(name, "chunked"))
            return kBadRequest;
    }
    return codings.size() == 1 ? std::string_view() : kNotImplemented;
}

}  // namespace

RequestHead ParseRequestHead(std::string_view head)
{
    RequestHead parsed;
    parsed.refusal = kBadRequest;
    if (!HasCleanLineEnds(head))
        return parsed;
    const auto lineEnd = std::min(head.find("\r\n"), head.size());
    std::string_view target;
    std::string_view version;
    if (!ParseRequestLine(head.substr(0, lineEnd), target, version))
        return parsed;
    parsed.path = target.substr(0, target.find('?'));

    std::optional<std::size_t> length;
    std::vector<std::string_view> codings;
    bool transferEncoded = false;
    bool contentEncoded = false;
    for (std::size_t at = lineEnd + 2; at < head.size();) {
        const auto next = std::min(head.find("\r\n", at), head.size());
        const std::string_view line = head.substr(at, next - at);
        at = next + 2;
        // No folded lines, and nothing between the name and its colon.
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return parsed;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trimmed(line.substr(colon + 1));
        if (EqualsIgnoringCase(name, "Content-Length")) {
            // Repeated lengths that differ would let two readers see two different bodies.
            std::size_t number = 0;
            const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || status != std::errc() || end != value.data() + value.size() || (length && *length != number))
                return parsed;
            length = number;
        } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
            transferEncoded = true;
            for (std::size_t start = 0; start <= value.size();) {
                const auto comma = std::min(value.find(',', start), value.size());
                codings.push_back(Trimmed(value.substr(start, comma - start)));
                start = comma + 1;
            }
        } else if (EqualsIgnoringCase(name, "Content-Encoding")) {
            contentEncoded = true;
        } else if (EqualsIgnoringCase(name, "Expect")) {
            parsed.expectContinue = EqualsIgnoringCase(value, "100-continue");
        }
    }

    if (transferEncoded) {
        // Both framings at once is how one request hides inside another; HTTP/1.0 has no chunks.
        if (length || version != "HTTP/1.1")
            return parsed;
        parsed.refusal = CheckCodings(codings);
        if (!parsed.refusal.empty())
            return parsed;
        parsed.framing = BodyFraming::Chunked;
    } else if (length) {
        parsed.framing = BodyFraming::Length;
        parsed.bodyLength = *length;
    }
    // Bodies are taken as sent: a decoder would turn a small request into a large one.
    parsed.refusal = contentEncoded && parsed.framing != BodyFraming::None ? kUnsupportedMediaType : std::string_view();
    return parsed;
}

}  // namespace blockdock::server
