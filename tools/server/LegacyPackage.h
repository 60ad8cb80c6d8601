#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace blockdock::server {

struct LegacyFile {
    std::string folder;
    std::string fileName;
    std::string bytes;
};

struct LegacyPackage {
    std::vector<std::string> folders;  // in order of first appearance, no repeats
    std::vector<LegacyFile> files;     // a later file of the same folder and name replaces an earlier one
};

// The name of the folder that takes blocks lying directly in the legacy favourites folder.
inline constexpr const char* kLegacyRootFolder = "我的收藏";

// Reads the panel's favourites migration package of user `user`. Entry names are the user
// number, then folder and file names, joined by "//" (directory entries end in "/"), in GBK
// or UTF-8. Blocks ("*.dwg") are filed under the folder that directly holds them. Entries of
// another user, with an unsafe component or of another kind are skipped. Packages beyond the
// size limits are refused as a whole.
[[nodiscard]] std::optional<LegacyPackage> ReadLegacyPackage(const std::filesystem::path& zip, long long user, std::string& error);

}  // namespace blockdock::server
