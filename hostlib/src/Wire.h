#pragma once
// The host link's frames as the host library reads and writes them: a 4-byte little-endian body
// length, then the body, whose first byte is the kind (docs/host-link.md gives the layout).

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace blockdock::host {

inline constexpr std::size_t FrameHeaderSize = 4;
inline constexpr std::uint32_t MaxFrameBody = 1u << 20;

struct PostFrame {
    std::uint32_t id = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    friend bool operator==(const PostFrame&, const PostFrame&) = default;
};
struct CopyDataFrame {
    std::uint64_t sender = 0;
    std::uint32_t code = 0;
    std::u16string text;
    friend bool operator==(const CopyDataFrame&, const CopyDataFrame&) = default;
};
struct SetTextFrame {
    std::u16string text;
    friend bool operator==(const SetTextFrame&, const SetTextFrame&) = default;
};
struct CopyDataResultFrame {
    bool result = false;
    friend bool operator==(const CopyDataResultFrame&, const CopyDataResultFrame&) = default;
};

using Frame = std::variant<PostFrame, CopyDataFrame, SetTextFrame, CopyDataResultFrame>;

// Header and body; empty when the text does not fit MaxFrameBody.
std::string EncodeFrame(const Frame& frame);

// Takes a stream's bytes as they come and hands out its frames one by one.
class FrameReader {
public:
    enum class Status { NeedMore, Ready, Bad };

    void append(const char* data, std::size_t size) { buffer_.append(data, size); }
    // Ready fills frame; Bad means the stream holds a malformed frame and must be dropped.
    Status next(Frame& frame);

private:
    std::string buffer_;
    std::size_t start_ = 0;
};

} // namespace blockdock::host
