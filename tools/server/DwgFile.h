#pragma once

#include <string>
#include <string_view>

namespace blockdock::server {

enum class PreviewCode : unsigned char {
    Header = 1,  // 80-byte preview header
    Bmp = 2,     // device-independent bitmap
    Png = 6,     // PNG, as R2013 and later store it
};

// The bytes of a drawing file that holds only a preview: the opening fields of a DWG file
// header (version, maintenance byte, preview address, code page) and a preview section with a
// header entry and one picture entry. There is no drawing data, so CAD programs cannot open it.
// `version` is the six-character version text, for example "AC1018".
[[nodiscard]] std::string DwgWithPreview(std::string_view version, PreviewCode code, std::string_view picture);

}  // namespace blockdock::server
