#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace blockdock::server {

// What the connection layer learns of a request from its header, before a request thread
// takes it: where it goes and how its body is framed.
struct RequestHead {
    std::string path;            // the target without its query
    std::size_t bodyLength = 0;  // Content-Length; 0 when absent or chunked
    bool chunked = false;        // a Transfer-Encoding was given
    bool expectContinue = false; // "Expect: 100-continue"
};

// Reads the request line and header fields of `head`, the header without its blank line.
// Empty when the request line has no target or Content-Length is not one decimal number.
[[nodiscard]] std::optional<RequestHead> ParseRequestHead(std::string_view head);

}  // namespace blockdock::server
