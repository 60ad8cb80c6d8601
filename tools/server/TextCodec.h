#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace blockdock::server {

// Converts between UTF-8 and GBK (code page 936), the narrow code page of the panel's
// migration packages. Empty when the input does not convert cleanly.
[[nodiscard]] std::optional<std::string> GbkToUtf8(std::string_view gbk);
[[nodiscard]] std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Zip entry names arrive as UTF-8 (flagged, or bytes that are valid UTF-8) or as GBK.
[[nodiscard]] std::optional<std::string> ZipNameToUtf8(std::string_view raw, bool utf8Flag);

}  // namespace blockdock::server
