// The server's first look at a request header, before any request thread takes it.
#include "RequestHead.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    const auto parsed = blockdock::server::ParseRequestHead(head);
    if (parsed) {
        // The path is the target up to its query, and a chunked body has no length of its own.
        if (parsed->path.find('?') != std::string::npos || parsed->path.size() > size)
            std::abort();
        if (parsed->chunked && parsed->bodyLength != 0)
            std::abort();
    }
    return 0;
}
