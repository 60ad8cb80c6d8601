#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace blockdock::server {

struct LegacyFile {
    std::string folder;
    std::string fileName;
    std::filesystem::path path;  // the unpacked block
    std::uint64_t size = 0;
};

struct LegacyPackage {
    std::vector<std::string> folders;  // in order of first appearance, no repeats
    std::vector<LegacyFile> files;     // a later file of the same folder and name replaces an earlier one
};

// What a package may hold. The sizes are those the archive states, which the unpacking holds
// each entry to, so a package beyond a limit is refused before anything is unpacked.
struct LegacyPackageLimits {
    std::size_t entries = 20000;
    std::uint64_t fileBytes = 64ull << 20;
    std::uint64_t totalBytes = 512ull << 20;
};

// The name of the folder that takes blocks lying directly in the legacy favourites folder.
inline constexpr const char* kLegacyRootFolder = "我的收藏";

// Reads the panel's favourites migration package of user `user` and unpacks its blocks, one
// piece at a time, into files of the existing folder `unpackDir`, which the caller removes.
// Entry names are the user number, then folder and file names, joined by "//" (directory
// entries end in "/"), in GBK or UTF-8. Blocks ("*.dwg") are filed under the folder that
// directly holds them. Entries of another user, with an unsafe component or of another kind
// are skipped. A package beyond the limits, or damaged, is refused as a whole.
[[nodiscard]] std::optional<LegacyPackage> ReadLegacyPackage(const std::filesystem::path& zip, long long user,
                                                             const std::filesystem::path& unpackDir, std::string& error,
                                                             const LegacyPackageLimits& limits = {});

}  // namespace blockdock::server
