#pragma once

#include <string_view>

namespace blockdock::server {

// True for text that is well-formed UTF-8.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

// True when `name` may be used as a single path component below the data folder:
// not empty, at most 255 bytes, valid UTF-8, not "." or "..", no "/" or "\", no drive
// prefix such as "C:", no control character (NUL included), no Unicode direction control
// (U+202E and its family), and no space at either end.
[[nodiscard]] bool IsSafeName(std::string_view name);

// True when the name has a title and ends in ".dwg", in any letter case.
[[nodiscard]] bool HasDwgExtension(std::string_view name);

}  // namespace blockdock::server
