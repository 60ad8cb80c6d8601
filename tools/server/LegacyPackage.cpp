#include "LegacyPackage.h"

#include "SafeName.h"
#include "TextCodec.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <map>

namespace blockdock::server {
namespace {

constexpr std::size_t kMaxEntries = 20000;
constexpr std::uint64_t kMaxFileBytes = 64ull << 20;
constexpr std::uint64_t kMaxTotalBytes = 512ull << 20;

std::vector<std::string> SplitPath(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name) {
        if (c == '/' || c == '\\') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

void AddFolder(LegacyPackage& package, const std::string& name)
{
    if (std::find(package.folders.begin(), package.folders.end(), name) == package.folders.end())
        package.folders.push_back(name);
}

bool ReadCurrent(unzFile zip, std::uint64_t size, std::string& bytes)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    int got = 0;
    while (done < bytes.size() &&
           (got = unzReadCurrentFile(zip, bytes.data() + done, static_cast<unsigned>(std::min<std::size_t>(bytes.size() - done, 1 << 20)))) > 0)
        done += static_cast<std::size_t>(got);
    char extra = 0;
    // The stored size must be the real size: nothing may be left to read, and the CRC must hold.
    const bool complete = done == bytes.size() && got >= 0 && unzReadCurrentFile(zip, &extra, 1) == 0;
    return unzCloseCurrentFile(zip) == UNZ_OK && complete;
}

}  // namespace

std::optional<LegacyPackage> ReadLegacyPackage(const std::filesystem::path& path, long long user, std::string& error)
{
    unzFile zip = unzOpen64(path.c_str());
    if (!zip) {
        error = "not a zip archive";
        return std::nullopt;
    }
    const std::string owner = std::to_string(user);
    LegacyPackage package;
    std::uint64_t total = 0;
    std::size_t entries = 0;
    std::map<std::string, std::size_t> positions;  // "folder/file" to its place in package.files
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        if (++entries > kMaxEntries) {
            error = "too many entries";
            break;
        }
        unz_file_info64 info{};
        char rawName[1024];
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "unreadable entry";
            break;
        }
        const std::string raw(rawName, std::min<std::size_t>(info.size_filename, sizeof rawName - 1));
        const auto name = ZipNameToUtf8(raw, (info.flag & 0x800) != 0);
        if (!name)
            continue;
        const auto parts = SplitPath(*name);
        const bool directory = name->back() == '/' || name->back() == '\\';
        if (parts.size() < 2 || parts.front() != owner ||
            !std::all_of(parts.begin() + 1, parts.end(), [](const std::string& part) { return IsSafeName(part); }))
            continue;
        if (directory) {
            if (parts.size() == 2)
                AddFolder(package, parts[1]);
            continue;
        }
        if (!HasDwgExtension(parts.back()))
            continue;
        if (info.uncompressed_size > kMaxFileBytes || (total += info.uncompressed_size) > kMaxTotalBytes) {
            error = "package too large";
            break;
        }
        LegacyFile file{parts.size() == 2 ? kLegacyRootFolder : parts[parts.size() - 2], parts.back(), {}};
        if (!ReadCurrent(zip, info.uncompressed_size, file.bytes)) {
            error = "damaged entry " + *name;
            break;
        }
        AddFolder(package, file.folder);
        const auto [slot, fresh] = positions.try_emplace(file.folder + '/' + file.fileName, package.files.size());
        if (fresh)
            package.files.push_back(std::move(file));
        else
            package.files[slot->second] = std::move(file);
    }
    unzClose(zip);
    if (!error.empty())
        return std::nullopt;
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        error = "damaged archive";
        return std::nullopt;
    }
    return package;
}

}  // namespace blockdock::server
