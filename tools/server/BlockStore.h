#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace blockdock::server {

// The files of favourite blocks in DATA/store, each under a random key of 32 hex digits.
// Stored files never take a name from a request, and the key doubles as the secret part of
// the block's download address, which the panel fetches without its token.
class BlockStore {
public:
    explicit BlockStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Moves a file of the same file system into the store under a fresh key; empty on failure.
    [[nodiscard]] std::optional<std::string> adopt(const std::filesystem::path& file) const;
    // Empty for anything that is not a well-formed key.
    [[nodiscard]] std::optional<std::filesystem::path> path(std::string_view key) const;
    void remove(std::string_view key) const;

    [[nodiscard]] static bool IsKey(std::string_view key);

private:
    std::filesystem::path dir_;
};

// 32 lower-case hex digits from the system's random source.
[[nodiscard]] std::string RandomKey();

}  // namespace blockdock::server
