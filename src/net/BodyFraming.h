#pragma once
// The checks of a reply's body framing that back ends make themselves where their HTTP stack lets
// a cut or padded body pass as whole: the Content-Length fields, and the chunks of a chunked body.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace blockdock {

// True when there is no value, or every value is the same run of decimal digits (spaces and
// tabs around it aside).
bool ContentLengthsAgree(const std::vector<std::string_view>& values);

// The size a chunk's size line announces ("1f40", maybe followed by ";extension"); -1 when the
// line is not one.
std::int64_t ChunkSize(std::string_view line);

namespace framing {

// One line without its line end. False at the end of the stream, or past any sane length.
template <class Source>
bool ReadLine(Source& source, std::string& line)
{
    constexpr std::size_t kMaxLine = 8192;
    line.clear();
    if (!source.keepWaiting())
        return false;
    for (int c = source.get(); c != '\n'; c = source.get()) {
        if (c < 0 || line.size() == kMaxLine)
            return false;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace framing

// Reads a chunked body from `source`, which offers `int get()` (the next byte, below 0 at the
// end of the stream), `int read(char*, std::size_t)` (up to that many bytes, 0 at the end) and
// `bool keepWaiting()` (false once the call's time is up), and hands the data to `sink` in
// pieces of at most buffer.size() bytes. True only once the last, empty chunk and the end of the
// trailer have arrived and the sink took every piece.
template <class Source, class Sink>
bool ReadChunkedBody(Source& source, std::vector<char>& buffer, const Sink& sink)
{
    std::string line;
    for (;;) {
        if (!framing::ReadLine(source, line))
            return false;
        const std::int64_t size = ChunkSize(line);
        if (size < 0)
            return false;
        if (size == 0)
            break;
        for (std::int64_t left = size; left > 0;) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
            if (!source.keepWaiting())
                return false;
            const int got = source.read(buffer.data(), wanted);
            if (got <= 0 || !sink(buffer.data(), static_cast<std::size_t>(got)))
                return false;
            left -= got;
        }
        if (!framing::ReadLine(source, line) || !line.empty())
            return false;
    }
    do {
        if (!framing::ReadLine(source, line))
            return false;
    } while (!line.empty());
    return true;
}

} // namespace blockdock
