#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace blockdock::server {

// Follows a chunked request body as its bytes pass on to the reader, without keeping them:
// where the body ends, whether its framing is sound, and whether it stays within a size. The
// size counts the body as it travels, chunk framing included, as Content-Length counts a body.
// Only what the reader after it takes the same way passes: a chunk size of hex digits, maybe
// followed by spaces and an extension after ";", lines ended by CRLF, and no trailer fields.
class ChunkedBodyScanner {
public:
    enum class State {
        Reading,
        Ended,      // the last chunk and the final CRLF have passed
        Malformed,  // not a chunked body: 400
        TooLarge,   // over the size: 413
    };

    explicit ChunkedBodyScanner(std::size_t limit) : limit_(limit) {}

    // Takes the bytes that follow those scanned before and returns how many of them belong to
    // the body: all, or fewer when the body ends within them or goes wrong at one of them.
    std::size_t scan(std::string_view bytes);

    [[nodiscard]] State state() const { return state_; }

private:
    enum class Step { SizeDigits, SizeSpace, SizeExtension, SizeLf, Data, DataCr, DataLf, LastCr, LastLf };

    // One byte of framing.
    void step(char c);

    static constexpr std::size_t kMaxSizeLine = 1024;

    std::size_t limit_;
    State state_ = State::Reading;
    Step step_ = Step::SizeDigits;
    std::size_t scanned_ = 0;     // bytes of the body so far
    std::size_t lineLength_ = 0;  // of the size line so far
    std::size_t digits_ = 0;
    std::uint64_t chunkLeft_ = 0;
};

}  // namespace blockdock::server
