#pragma once
// The host link carries UTF-16 texts; the host library's callers speak UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace blockdock::host {

// Nullopt when text is not UTF-8: a bad or overlong sequence, a surrogate, or a code point above
// U+10FFFF.
std::optional<std::u16string> Utf16FromUtf8(std::string_view text);

// An unpaired surrogate, which a UTF-16 text from the panel may hold, becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace blockdock::host
