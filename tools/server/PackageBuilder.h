#pragma once

#include "LibraryIndex.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace blockdock::server {

// Writes the zip package of one library: the entries "<library>/", "<library>/<category>/"
// and "<library>/<category>/<block>.dwg", names in UTF-8 with the zip UTF-8 flag set, so the
// archive unpacks into the library root as the library's own folder.
[[nodiscard]] bool WriteLibraryPackage(const Library& library, const std::filesystem::path& zipPath, std::string& error);

struct PackageFile {
    std::filesystem::path path;
    std::uintmax_t size = 0;
    std::string sha256;  // lower-case hex, for the catalogue's sha256 attribute
};

// The built packages in DATA/cache/packages. A package is rebuilt when its library's
// fingerprint differs from the one recorded beside it, so restarts reuse unchanged packages.
class PackageCache {
public:
    explicit PackageCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Builds every missing or stale package, on `threads` threads. False when one failed.
    [[nodiscard]] bool prepare(const LibraryIndex& index, unsigned threads, std::string& error);

    [[nodiscard]] std::optional<PackageFile> find(const std::string& libraryName) const;

private:
    std::filesystem::path dir_;
    std::map<std::string, PackageFile> packages_;
};

}  // namespace blockdock::server
