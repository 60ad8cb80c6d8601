// Feeds bytes to the chunked-body reader as a connection that ends after them would, in both
// piece sizes the back end could use. A body it takes whole never holds more bytes than came in,
// and both piece sizes take or refuse it alike.
#include "BodyFraming.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct MemorySource {
    const uint8_t* at;
    const uint8_t* end;
    int get() { return at == end ? -1 : *at++; }
    int read(char* buffer, std::size_t size)
    {
        const std::size_t n = std::min<std::size_t>(size, static_cast<std::size_t>(end - at));
        std::copy(at, at + n, buffer);
        at += n;
        return static_cast<int>(n);
    }
    bool keepWaiting() { return true; }
};

bool Read(const uint8_t* data, size_t size, std::size_t piece, std::string& body)
{
    MemorySource source{data, data + size};
    std::vector<char> buffer(piece);
    return blockdock::ReadChunkedBody(source, buffer, [&](const char* bytes, std::size_t n) {
        body.append(bytes, n);
        return true;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string small;
    std::string large;
    const bool whole = Read(data, size, 3, small);
    if (whole != Read(data, size, 65536, large) || small != large || (whole && small.size() > size))
        std::abort();
    return 0;
}
