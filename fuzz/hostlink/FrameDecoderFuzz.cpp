// Feeds bytes to the host link's frame decoder as a connection would: frame after frame until one
// is refused. Every frame it accepts must encode back to exactly the bytes it came from.
#include "hostlink/Frame.h"

#include <cstdint>
#include <cstdlib>

using namespace blockdock::hostlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* at = reinterpret_cast<const char*>(data);
    while (size >= FrameHeaderSize) {
        const auto length = DecodeFrameHeader(at);
        if (!length || *length > size - FrameHeaderSize)
            break;
        const auto frame = DecodeFrameBody(at + FrameHeaderSize, *length);
        if (!frame)
            break;
        const std::size_t used = FrameHeaderSize + *length;
        if (EncodeFrame(*frame) != QByteArray(at, static_cast<qsizetype>(used)))
            std::abort();
        at += used;
        size -= used;
    }
    return 0;
}
