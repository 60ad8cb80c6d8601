#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace blockdock::server {

// Converts GBK (code page 936), the narrow code page of the panel's migration packages, to
// UTF-8. Empty when the input does not convert cleanly.
[[nodiscard]] std::optional<std::string> GbkToUtf8(std::string_view gbk);

// Zip entry names arrive as UTF-8 (flagged, or bytes that are valid UTF-8) or as GBK.
[[nodiscard]] std::optional<std::string> ZipNameToUtf8(std::string_view raw, bool utf8Flag);

}  // namespace blockdock::server
