/*
 * Turns each Frame alternative into a kind byte followed by fixed-width little-endian fields, with
 * text as raw UTF-16LE code units, and reads them back. Encoding builds the body first, then
 * prefixes its length; decoding takes header and body separately, so a reader can check the length
 * before allocating. Each kind's decode rejects a body whose length does not match what that kind
 * needs.
 */
#include "Frame.h"

#include <QtEndian>

namespace blockdock::hostlink {

namespace {

// Kind byte, 32-bit id, 64-bit wParam, 64-bit lParam, as decode reads them: 21 bytes.
constexpr std::size_t PostBodySize = 1 + 4 + 8 + 8;
// Kind, 64-bit sender, 32-bit code: 13 bytes, then the text fills the rest.
constexpr std::size_t CopyDataFixedSize = 1 + 8 + 4;
constexpr std::size_t ResultBodySize = 1 + 1;

template <typename T>
void append(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

void appendText(QByteArray& out, const QString& text)
{
    const qsizetype at = out.size();
    // Two bytes per UTF-16 code unit: "hi" adds 4 bytes.
    out.resize(at + 2 * text.size());
    qToLittleEndian<std::uint16_t>(text.utf16(), text.size(), out.data() + at);
}

template <typename T>
T read(const char* at)
{
    return qFromLittleEndian<T>(at);
}

std::optional<QString> readText(const char* at, std::size_t bytes)
{
    // An odd count cannot be whole code units.
    if (bytes % 2 != 0)
        return std::nullopt;
    QString text(static_cast<qsizetype>(bytes / 2), Qt::Uninitialized);
    qFromLittleEndian<std::uint16_t>(at, text.size(), text.data());
    return text;
}

QByteArray body(const Frame& frame)
{
    QByteArray out;
    std::visit(
        [&out](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, PostFrame>) {
                append(out, static_cast<std::uint8_t>(FrameKind::Post));
                append(out, f.message.id);
                append(out, f.message.wParam);
                append(out, f.message.lParam);
            } else if constexpr (std::is_same_v<F, CopyDataFrame>) {
                append(out, static_cast<std::uint8_t>(FrameKind::CopyData));
                append(out, f.sender);
                append(out, f.code);
                appendText(out, f.text);
            } else if constexpr (std::is_same_v<F, SetTextFrame>) {
                append(out, static_cast<std::uint8_t>(FrameKind::SetText));
                appendText(out, f.text);
            } else {
                append(out, static_cast<std::uint8_t>(FrameKind::CopyDataResult));
                append(out, static_cast<std::uint8_t>(f.result ? 1 : 0));
            }
        },
        frame);
    return out;
}

} // namespace

QByteArray EncodeFrame(const Frame& frame)
{
    const QByteArray b = body(frame);
    // Checked on the body alone, since the decoder's limit applies to the body length.
    if (static_cast<std::size_t>(b.size()) > MaxFrameBody)
        return {};
    QByteArray out;
    out.reserve(FrameHeaderSize + b.size());
    append(out, static_cast<std::uint32_t>(b.size()));
    // Example: SetText "hi" has a 5-byte body, so the frame is 9 bytes, starting with header 05 00
    // 00 00.
    return out + b;
}

std::optional<std::uint32_t> DecodeFrameHeader(const char* header)
{
    const auto size = read<std::uint32_t>(header);
    if (size == 0 || size > MaxFrameBody)
        return std::nullopt;
    return size;
}

std::optional<Frame> DecodeFrameBody(const char* body, std::size_t size)
{
    if (size == 0 || size > MaxFrameBody)
        return std::nullopt;
    // An unknown kind byte matches no case and falls through to nullopt.
    switch (static_cast<FrameKind>(body[0])) {
    case FrameKind::Post:
        if (size != PostBodySize)
            return std::nullopt;
        return PostFrame{Message{read<std::uint32_t>(body + 1), read<std::uint64_t>(body + 5),
                                 read<std::int64_t>(body + 13)}};
    case FrameKind::CopyData: {
        if (size < CopyDataFixedSize)
            return std::nullopt;
        auto text = readText(body + CopyDataFixedSize, size - CopyDataFixedSize);
        if (!text)
            return std::nullopt;
        return CopyDataFrame{read<std::uint64_t>(body + 1), read<std::uint32_t>(body + 9), *text};
    }
    case FrameKind::SetText: {
        // A one-byte body gives empty text.
        auto text = readText(body + 1, size - 1);
        if (!text)
            return std::nullopt;
        return SetTextFrame{*text};
    }
    case FrameKind::CopyDataResult:
        // Only 0 and 1 are accepted as the flag byte.
        if (size != ResultBodySize || static_cast<std::uint8_t>(body[1]) > 1)
            return std::nullopt;
        return CopyDataResultFrame{body[1] == 1};
    }
    return std::nullopt;
}

} // namespace blockdock::hostlink
