/*
 * Builds a file that carries only a preview, byte by byte: a zero-filled 256-byte header area with
 * a few fields set, followed at offset 0x100 by the preview section. PutU32 writes little-endian
 * values in place, and AppendU32 grows the string by four bytes and fills them. That lets
 * DwgWithPreview lay out the whole section in one forward pass.
 */
#include "DwgFile.h"

#include <cstdint>

namespace blockdock::server {
namespace {

constexpr unsigned char kStartSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                              0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr unsigned char kEndSentinel[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                                            0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};
constexpr std::uint32_t kPreviewAt = 0x100;
constexpr std::uint32_t kPreviewHeaderSize = 80;

// Writes the four bytes least significant first, so `at + 3` must already lie inside `out`.
void PutU32(std::string& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void AppendU32(std::string& out, std::uint32_t value)
{
    out.append(4, '\0');
    PutU32(out, out.size() - 4, value);
}

}  // namespace

std::string DwgWithPreview(std::string_view version, PreviewCode code, std::string_view picture)
{
    // The section starts right after this zeroed header area, so every absolute address below
    // counts from 0x100.
    std::string out(kPreviewAt, '\0');
    out.replace(0, 6, version.substr(0, 6));
    out[0x0C] = 0x01;
    // Stored little-endian, so offsets 0x0D to 0x10 hold 00 01 00 00.
    PutU32(out, 0x0D, kPreviewAt);
    out[0x11] = 0x1F;  // writer's file version
    out[0x12] = 0x7D;
    out[0x13] = 0x1E;  // code page: ANSI 1252

    // Section: sentinel, size of what follows up to the end sentinel, entry count, entries
    // (code, absolute start, size), then the data of each entry.
    constexpr std::uint32_t kEntries = 2;
    // One entry-count byte plus nine bytes per entry (code byte, four-byte start, four-byte size):
    // 1 + 2 * 9 = 19.
    const std::uint32_t tableSize = 1 + kEntries * 9;
    // Header data follows the start sentinel, the four-byte size field and the table: 256 + 16 + 4
    // + 19 = 295. The picture starts 80 bytes later, at 375.
    const std::uint32_t headerAt = kPreviewAt + 16 + 4 + tableSize;
    const std::uint32_t pictureAt = headerAt + kPreviewHeaderSize;
    out.append(reinterpret_cast<const char*>(kStartSentinel), sizeof kStartSentinel);
    // The size covers the table, the header and the picture, but not this field or the end
    // sentinel. With a 1000-byte picture it is 19 + 80 + 1000 = 1099.
    AppendU32(out, tableSize + kPreviewHeaderSize + static_cast<std::uint32_t>(picture.size()));
    out += static_cast<char>(kEntries);
    out += static_cast<char>(PreviewCode::Header);
    AppendU32(out, headerAt);
    AppendU32(out, kPreviewHeaderSize);
    out += static_cast<char>(code);
    AppendU32(out, pictureAt);
    AppendU32(out, static_cast<std::uint32_t>(picture.size()));
    // The preview header entry's data is left as 80 zero bytes.
    out.append(kPreviewHeaderSize, '\0');
    out.append(picture);
    out.append(reinterpret_cast<const char*>(kEndSentinel), sizeof kEndSentinel);
    return out;
}

}  // namespace blockdock::server
