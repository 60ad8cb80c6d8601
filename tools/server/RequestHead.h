#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace blockdock::server {

// How a request's body is delimited.
enum class BodyFraming {
    None,     // no Content-Length and no Transfer-Encoding: no body
    Length,   // Content-Length bytes
    Chunked,  // "Transfer-Encoding: chunked", up to its last chunk
};

// What the connection layer learns of a request from its header, before a request thread
// takes it: where it goes and how its body is framed, or why it is refused.
struct RequestHead {
    // Empty for a request the connection layer takes; otherwise the status line's code and
    // reason ("400 Bad Request"), answered at once before the connection closes.
    std::string_view refusal;
    std::string path;             // the target without its query
    BodyFraming framing = BodyFraming::None;
    std::size_t bodyLength = 0;   // Content-Length; 0 unless framing is Length
    bool expectContinue = false;  // "Expect: 100-continue"
};

inline constexpr std::string_view kBadRequest = "400 Bad Request";
inline constexpr std::string_view kNotImplemented = "501 Not Implemented";
inline constexpr std::string_view kUnsupportedMediaType = "415 Unsupported Media Type";

// Reads the request line and header fields of `head`, the header without its blank line, and
// decides the body's framing so that no reader after this one can see another body:
// - a malformed request line or field line (obs-fold, space before the colon, a bare CR or LF,
//   a NUL), a Content-Length that is not one decimal number, Transfer-Encoding together with
//   Content-Length, Transfer-Encoding in an HTTP/1.0 request, or codings whose last one is not
//   a single "chunked": 400;
// - other transfer codings before "chunked": 501, as only "chunked" is understood;
// - any Content-Encoding: 415, as request bodies are never decoded.
[[nodiscard]] RequestHead ParseRequestHead(std::string_view head);

}  // namespace blockdock::server
