/*
 * Follows the framing of a chunked body. scan passes over chunk data in bulk by counting down
 * chunkLeft_, and hands every framing byte to step. step advances a Step value through the size
 * line, the CRLF after each chunk and the final empty line. The state stays Reading until the
 * final LF or a framing or size error; after that, scan takes no more bytes.
 */
#include "ChunkedBodyScanner.h"

#include <algorithm>

namespace blockdock::server {
namespace {

// Returns -1 for any byte that is not a hex digit, so callers test for digit >= 0.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::size_t ChunkedBodyScanner::scan(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size() && state_ == State::Reading) {
        if (step_ == Step::Data) {
            // Data bytes are counted without being examined. Example: chunkLeft_ is 10 and 4 bytes
            // remain, so 4 are taken and the step stays Data for the next call.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, bytes.size() - taken));
            taken += n;
            scanned_ += n;
            chunkLeft_ -= n;
            if (chunkLeft_ == 0)
                step_ = Step::DataCr;
            continue;
        }
        step(bytes[taken]);
        // The failing byte is not counted in taken, so the value returned stops just before it.
        if (state_ == State::Malformed || state_ == State::TooLarge)
            break;
        ++taken;
        ++scanned_;
    }
    return taken;
}

void ChunkedBodyScanner::step(char c)
{
    // The limit is tested before each framing byte. Data bytes are bounded instead by the test at
    // SizeLf, made before any data is taken.
    if (scanned_ >= limit_) {
        state_ = State::TooLarge;
        return;
    }
    const auto expect = [this, c](char wanted, Step next) {
        if (c == wanted)
            step_ = next;
        else
            state_ = State::Malformed;
    };
    const auto byte = static_cast<unsigned char>(c);
    switch (step_) {
    case Step::SizeDigits:
    case Step::SizeSpace:
    case Step::SizeExtension:
        // The whole size line, extension included, is held to kMaxSizeLine bytes, so a long run of
        // zeros or extension text cannot stall here.
        if (++lineLength_ > kMaxSizeLine) {
            state_ = State::Malformed;
        } else if (c == '\r') {
            // A line with no size digits, such as a bare CRLF, is malformed.
            if (digits_ > 0)
                step_ = Step::SizeLf;
            else
                state_ = State::Malformed;
        } else if (step_ == Step::SizeExtension) {
            // Extension bytes are taken unchecked, except control characters other than tab, and
            // DEL.
            if ((byte < 0x20 && c != '\t') || byte == 0x7F)
                state_ = State::Malformed;
        } else if (const int digit = HexValue(c); digit >= 0 && step_ == Step::SizeDigits) {
            // A size beyond the limit is refused as such, and never overflows.
            if (chunkLeft_ > limit_ / 16) {
                state_ = State::TooLarge;
            } else {
                // Example: the digits "1a" give 1, then 1 * 16 + 10 = 26.
                chunkLeft_ = chunkLeft_ * 16 + static_cast<unsigned>(digit);
                ++digits_;
            }
        } else if (digits_ > 0 && (c == ' ' || c == '\t')) {
            // After a space or tab only the SizeDigits step accepts digits, so "1 2" falls to the
            // malformed branch.
            step_ = Step::SizeSpace;
        } else if (digits_ > 0 && c == ';') {
            step_ = Step::SizeExtension;
        } else {
            state_ = State::Malformed;
        }
        break;
    case Step::SizeLf:
        // A size of zero marks the last chunk, which must be followed by an empty line; any other
        // size is followed by data. lineLength_ and digits_ are reset for the next size line.
        expect('\n', chunkLeft_ == 0 ? Step::LastCr : Step::Data);
        lineLength_ = digits_ = 0;
        // scanned_ does not yet count this LF, hence the - 1. The test at the top of step makes
        // scanned_ less than limit_, so the subtraction cannot wrap. Example: with a limit of 100
        // and scanned_ at 10, a chunk of 89 passes and one of 90 is too large.
        if (chunkLeft_ > limit_ - scanned_ - 1)
            state_ = State::TooLarge;
        break;
    case Step::DataCr:
        expect('\r', Step::DataLf);
        break;
    case Step::DataLf:
        expect('\n', Step::SizeDigits);
        break;
    case Step::LastCr:
        // Trailer fields are not taken.
        expect('\r', Step::LastLf);
        break;
    case Step::LastLf:
        // On LF the state becomes Ended, and scan counts this byte and then stops, so bytes after
        // it are left to the caller.
        state_ = c == '\n' ? State::Ended : State::Malformed;
        break;
    case Step::Data:
        // Data bytes never reach step, because scan takes them itself.
        break;
    }
}

}  // namespace blockdock::server
