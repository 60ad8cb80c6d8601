// Feeds bytes to the host library's frame reader as a panel's connection would, in pieces: every
// frame it takes must encode back to exactly the bytes it came from, and its texts must convert
// to UTF-8 whatever UTF-16 they hold.
#include "Utf.h"
#include "Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace blockdock::host;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    FrameReader reader;
    std::size_t fed = 0;
    std::size_t taken = 0;
    Frame frame;
    while (fed < input.size()) {
        // Pieces of 1 to 7 bytes, as a socket may deliver them.
        const std::size_t piece = std::min<std::size_t>(1 + fed % 7, input.size() - fed);
        reader.append(input.data() + fed, piece);
        fed += piece;
        FrameReader::Status status;
        while ((status = reader.next(frame)) == FrameReader::Status::Ready) {
            const std::string bytes = EncodeFrame(frame);
            if (input.compare(taken, bytes.size(), bytes) != 0)
                std::abort();
            taken += bytes.size();
            if (const auto* copy = std::get_if<CopyDataFrame>(&frame))
                (void)Utf8FromUtf16(copy->text);
        }
        if (status == FrameReader::Status::Bad)
            break;
    }
    return 0;
}
