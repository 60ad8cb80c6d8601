/*
 * Keeps block files in one directory, each under a random key of 32 hex digits. adopt moves a file
 * in under a fresh key. path and remove build a file name only from strings that pass IsKey, so
 * any other string never reaches the file system.
 */
#include "BlockStore.h"

#include <random>

namespace blockdock::server {
namespace fs = std::filesystem;

std::string RandomKey()
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string key;
    // Four 32-bit draws, each written as eight hex digits with the lowest nibble first, give the
    // 32 characters.
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = random();
        for (int k = 0; k < 8; ++k, word >>= 4)
            key += kDigits[word & 0xF];
    }
    return key;
}

bool BlockStore::IsKey(std::string_view key)
{
    // Only lower-case hex passes, as RandomKey writes it; the same key in upper case is refused.
    if (key.size() != 32)
        return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::optional<std::string> BlockStore::adopt(const fs::path& file) const
{
    std::error_code error;
    // The result of create_directories is not tested here; if the directory is missing, the rename
    // below fails and the nullopt reports it.
    fs::create_directories(dir_, error);
    const std::string key = RandomKey();
    // rename moves the file rather than copying it, so it succeeds only within one file system, as
    // the header requires.
    fs::rename(file, dir_ / (key + ".dwg"), error);
    if (error)
        return std::nullopt;
    return key;
}

std::optional<fs::path> BlockStore::path(std::string_view key) const
{
    if (!IsKey(key))
        return std::nullopt;
    return dir_ / (std::string(key) + ".dwg");
}

void BlockStore::remove(std::string_view key) const
{
    if (const auto file = path(key)) {
        std::error_code error;
        fs::remove(*file, error);
    }
}

}  // namespace blockdock::server
