#pragma once
// The host link's wire format. Every frame is a 4-byte little-endian body length followed by the
// body; the body's first byte is the frame kind. docs/host-link.md gives the byte layout.
// Pure functions: no sockets here, so the decoder can be fuzzed on its own.

#include "Message.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace blockdock::hostlink {

inline constexpr std::size_t FrameHeaderSize = 4;
// Large enough for any path or search text, small enough that a bad length cannot exhaust memory.
inline constexpr std::uint32_t MaxFrameBody = 1u << 20;

enum class FrameKind : std::uint8_t { Post = 1, CopyData = 2, SetText = 3, CopyDataResult = 4 };

struct PostFrame {
    Message message;
    friend bool operator==(const PostFrame& a, const PostFrame& b)
    {
        return a.message.id == b.message.id && a.message.wParam == b.message.wParam &&
               a.message.lParam == b.message.lParam;
    }
};
struct CopyDataFrame {
    WindowHandle sender = 0;
    std::uint32_t code = 0;
    QString text;
    friend bool operator==(const CopyDataFrame&, const CopyDataFrame&) = default;
};
struct SetTextFrame {
    QString text;
    friend bool operator==(const SetTextFrame&, const SetTextFrame&) = default;
};
struct CopyDataResultFrame {
    bool result = false;
    friend bool operator==(const CopyDataResultFrame&, const CopyDataResultFrame&) = default;
};

using Frame = std::variant<PostFrame, CopyDataFrame, SetTextFrame, CopyDataResultFrame>;

// Header and body together. A text too long for MaxFrameBody gives an empty result.
[[nodiscard]] QByteArray EncodeFrame(const Frame& frame);

// The body length a header announces; nullopt when it is zero or above MaxFrameBody.
[[nodiscard]] std::optional<std::uint32_t> DecodeFrameHeader(const char* header);

// One body without its header; nullopt when the kind is unknown or the size does not fit the kind.
[[nodiscard]] std::optional<Frame> DecodeFrameBody(const char* body, std::size_t size);

} // namespace blockdock::hostlink
