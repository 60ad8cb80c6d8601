#include "SafeName.h"

namespace blockdock::server {

bool IsValidUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t minimum = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

namespace {

// U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069 in UTF-8: they reorder how
// the rest of a name is shown, so that "evil\u202Egwd.exe" reads as "evilexe.dwg".
bool HoldsDirectionControl(std::string_view name)
{
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const auto a = static_cast<unsigned char>(name[i]);
        const auto b = static_cast<unsigned char>(name[i + 1]);
        if (a == 0xD8 && b == 0x9C)
            return true;
        if (a != 0xE2 || i + 2 >= name.size())
            continue;
        const auto c = static_cast<unsigned char>(name[i + 2]);
        if ((b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) || (b == 0x81 && c >= 0xA6 && c <= 0xA9))
            return true;
    }
    return false;
}

}  // namespace

bool IsSafeName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
        return false;
    // Spaces at either end do not show, and Windows drops trailing ones, so "x " would meet "x".
    if (name.front() == ' ' || name.back() == ' ')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return IsValidUtf8(name) && !HoldsDirectionControl(name);
}

bool HasDwgExtension(std::string_view name)
{
    if (name.size() <= 4)
        return false;
    const auto tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'w' && (tail[3] | 0x20) == 'g';
}

}  // namespace blockdock::server
