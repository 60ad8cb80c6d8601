// The server's first look at a request header, before any request thread takes it.
#include "RequestHead.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace blockdock::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const RequestHead parsed = ParseRequestHead(head);
    if (!parsed.refusal.empty()) {
        if (parsed.refusal != kBadRequest && parsed.refusal != kNotImplemented && parsed.refusal != kUnsupportedMediaType)
            std::abort();
        return 0;
    }
    // The path is the target up to its query, and only a Content-Length gives a length.
    if (parsed.path.find('?') != std::string::npos || parsed.path.size() > size)
        std::abort();
    if (parsed.framing != BodyFraming::Length && parsed.bodyLength != 0)
        std::abort();
    // Lines end in CRLF only: a reader splitting at LF sees the same fields.
    for (std::size_t i = head.find('\n'); i != std::string_view::npos; i = head.find('\n', i + 1)) {
        if (i == 0 || head[i - 1] != '\r')
            std::abort();
    }
    return 0;
}
