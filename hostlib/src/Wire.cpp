/*
 * Encodes and decodes host link frames. EncodeFrame writes the kind byte, the little-endian fields
 * and the UTF-16 text, then prefixes the body length. FrameReader buffers incoming bytes, and each
 * next() reads one length header. It waits until the whole body is present before decodeBody
 * checks that body's exact size for its kind. put and get are the shared little-endian primitives
 * that keep both directions symmetric.
 */
#include "Wire.h"

#include <cstring>

namespace blockdock::host {

namespace {

// Post is kind, id, wParam and lParam: 1+4+8+8 = 21. CopyData is 13 bytes before its text. A
// result is kind plus one flag byte.
constexpr std::size_t PostBodySize = 1 + 4 + 8 + 8;
constexpr std::size_t CopyDataFixedSize = 1 + 8 + 4;
constexpr std::size_t ResultBodySize = 1 + 1;

enum Kind : std::uint8_t { Post = 1, CopyData = 2, SetText = 3, CopyDataResult = 4 };

// Bytes go out lowest first, so 0x01020304 becomes 04 03 02 01. The unsigned type makes a negative
// lParam encode as two's complement.
template <typename T>
void put(std::string& out, T value)
{
    using U = std::make_unsigned_t<T>;
    auto bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i, bits = static_cast<U>(bits >> 8))
        out += static_cast<char>(bits & 0xFF);
}

void putText(std::string& out, const std::u16string& text)
{
    for (const char16_t c : text)
        put<std::uint16_t>(out, c);
}

// Reads from the highest byte down, undoing put. The caller must ensure sizeof(T) bytes are there.
template <typename T>
T get(const char* at)
{
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<decltype(value)>((value << 8) | static_cast<unsigned char>(at[i]));
    return static_cast<T>(value);
}

// An odd byte count cannot be UTF-16 units; zero bytes gives an empty text.
bool getText(const char* at, std::size_t bytes, std::u16string& text)
{
    if (bytes % 2 != 0)
        return false;
    text.resize(bytes / 2);
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(get<std::uint16_t>(at + 2 * i));
    return true;
}

bool decodeBody(const char* body, std::size_t size, Frame& frame)
{
    // body[0] exists because next refuses a zero length.
    switch (static_cast<std::uint8_t>(body[0])) {
    case Post:
        if (size != PostBodySize)
            return false;
        frame = PostFrame{get<std::uint32_t>(body + 1), get<std::uint64_t>(body + 5), get<std::int64_t>(body + 13)};
        return true;
    case CopyData: {
        CopyDataFrame copy;
        if (size < CopyDataFixedSize || !getText(body + CopyDataFixedSize, size - CopyDataFixedSize, copy.text))
            return false;
        copy.sender = get<std::uint64_t>(body + 1);
        copy.code = get<std::uint32_t>(body + 9);
        frame = std::move(copy);
        return true;
    }
    case SetText: {
        SetTextFrame text;
        if (!getText(body + 1, size - 1, text.text))
            return false;
        frame = std::move(text);
        return true;
    }
    case CopyDataResult:
        // Any flag byte other than 0 or 1 makes the frame malformed.
        if (size != ResultBodySize || static_cast<std::uint8_t>(body[1]) > 1)
            return false;
        frame = CopyDataResultFrame{body[1] == 1};
        return true;
    default:
        return false;
    }
}

} // namespace

std::string EncodeFrame(const Frame& frame)
{
    std::string body;
    if (const auto* post = std::get_if<PostFrame>(&frame)) {
        put<std::uint8_t>(body, Post);
        put(body, post->id);
        put(body, post->wParam);
        put(body, post->lParam);
    } else if (const auto* copy = std::get_if<CopyDataFrame>(&frame)) {
        put<std::uint8_t>(body, CopyData);
        put(body, copy->sender);
        put(body, copy->code);
        putText(body, copy->text);
    } else if (const auto* text = std::get_if<SetTextFrame>(&frame)) {
        put<std::uint8_t>(body, SetText);
        putText(body, text->text);
    } else {
        // The CopyDataResult branch is the only variant left after the three checks above.
        put<std::uint8_t>(body, CopyDataResult);
        put<std::uint8_t>(body, std::get<CopyDataResultFrame>(frame).result ? 1 : 0);
    }
    // A CopyData body is 13 + 2n bytes, so its text fits up to 524281 units and longer gives an
    // empty result.
    if (body.size() > MaxFrameBody)
        return {};
    std::string out;
    out.reserve(FrameHeaderSize + body.size());
    put(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

FrameReader::Status FrameReader::next(Frame& frame)
{
    // start_ marks the first unread byte; bytes before it are already consumed frames.
    const std::size_t available = buffer_.size() - start_;
    if (available < FrameHeaderSize)
        return Status::NeedMore;
    const auto size = get<std::uint32_t>(buffer_.data() + start_);
    if (size == 0 || size > MaxFrameBody)
        return Status::Bad;
    if (available - FrameHeaderSize < size)
        return Status::NeedMore;
    const char* body = buffer_.data() + start_ + FrameHeaderSize;
    // On Bad, start_ is not advanced, so every later call hits the same frame again.
    if (!decodeBody(body, size, frame))
        return Status::Bad;
    start_ += FrameHeaderSize + size;
    // Drop what was read once it is most of the buffer, so a long stream does not grow it.
    if (start_ > buffer_.size() / 2) {
        // Erasing only past the halfway mark keeps the copying cost shared over many frames.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    return Status::Ready;
}

} // namespace blockdock::host
