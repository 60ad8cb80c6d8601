/*
 * Reads a zip migration package in two passes. The first walks the central directory: it filters
 * entries by owner, name safety and extension, checks counts and stated sizes against the limits,
 * and records each accepted block's folder, name and archive position. The second seeks to each
 * recorded position and unpacks the block into unpackDir under a name made from its index, so
 * archive names never become paths on disk. Any error ends both passes, and the package is
 * returned only if none occurred.
 */
#include "LegacyPackage.h"

#include "BufferedZip.h"
#include "SafeName.h"
#include "TextCodec.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>

namespace blockdock::server {
namespace {

// Splits on both slash kinds and drops empty parts, so "42//Doors\a.dwg" gives "42", "Doors",
// "a.dwg".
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

// A block to unpack: where its entry is in the archive.
struct PlannedFile {
    std::string entryName;
    unz64_file_pos position{};
};

// Unpacks the current entry into `target`, never holding more than a piece of it in memory.
bool UnpackCurrent(unzFile zip, std::uint64_t size, const std::filesystem::path& target)
{
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    constexpr unsigned kPiece = 64 << 10;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    std::uint64_t done = 0;
    int got = 0;
    // Reading goes on while done has not passed size, so an entry holding more than it states
    // stops soon after: with size 100 and 200 real bytes, one read returns 200, done becomes 200,
    // and the loop ends with got still positive, which makes complete false.
    while (out && done <= size && (got = unzReadCurrentFile(zip, piece.get(), kPiece)) > 0) {
        out.write(piece.get(), got);
        done += static_cast<std::uint64_t>(got);
    }
    // The stated size must be the real size: nothing may be left to read, and the CRC must hold.
    const bool complete = got == 0 && done == size && out.flush();
    return unzCloseCurrentFile(zip) == UNZ_OK && complete;
}

}  // namespace

std::optional<LegacyPackage> ReadLegacyPackage(const std::filesystem::path& path, long long user, const std::filesystem::path& unpackDir,
                                               std::string& error, const LegacyPackageLimits& limits)
{
    unzFile zip = OpenBufferedZip(path);
    if (!zip) {
        error = "not a zip archive";
        return std::nullopt;
    }
    const std::string owner = std::to_string(user);
    LegacyPackage package;
    std::vector<PlannedFile> planned;  // beside package.files
    std::uint64_t total = 0;
    std::size_t entries = 0;
    std::map<std::string, std::size_t> positions;  // "folder/file" to its place in package.files
    // First the central directory alone, so that the limits are judged before anything is unpacked.
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
        // Every entry counts against the limit, including those later skipped for owner, name or
        // extension.
        if (++entries > limits.entries) {
            error = "too many entries";
            break;
        }
        unz_file_info64 info{};
        char rawName[1024];
        if (unzGetCurrentFileInfo64(zip, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "unreadable entry";
            break;
        }
        // info.size_filename may exceed the buffer; the name is then cut to 1023 bytes rather than
        // read past the buffer.
        const std::string raw(rawName, std::min<std::size_t>(info.size_filename, sizeof rawName - 1));
        const auto name = ZipNameToUtf8(raw, (info.flag & 0x800) != 0);
        if (!name)
            continue;
        const auto parts = SplitPath(*name);
        // An entry's name may be empty.
        const bool directory = name->ends_with('/') || name->ends_with('\\');
        // An entry needs the owner's number first and at least one more part, each passing
        // IsSafeName; for user 42, "42/Doors/a.dwg" passes and "7/Doors/a.dwg" is skipped.
        if (parts.size() < 2 || parts.front() != owner ||
            !std::all_of(parts.begin() + 1, parts.end(), [](const std::string& part) { return IsSafeName(part); }))
            continue;
        if (directory) {
            // Only top-level directory entries create folders; deeper ones are ignored, since
            // files are filed under their immediate parent.
            if (parts.size() == 2)
                AddFolder(package, parts[1]);
            continue;
        }
        if (!HasDwgExtension(parts.back()))
            continue;
        // total grows for each accepted block before duplicates are resolved, so a block that is
        // later replaced still counts toward totalBytes.
        if (info.uncompressed_size > limits.fileBytes || (total += info.uncompressed_size) > limits.totalBytes) {
            error = "package too large";
            break;
        }
        PlannedFile plan{*name, {}};
        if (unzGetFilePos64(zip, &plan.position) != UNZ_OK) {
            error = "unreadable entry";
            break;
        }
        // A block directly under the owner goes to kLegacyRootFolder; deeper ones take their
        // parent's name, so "42/a/b/c.dwg" is filed under "b".
        LegacyFile file{parts.size() == 2 ? kLegacyRootFolder : parts[parts.size() - 2], parts.back(), {}, info.uncompressed_size};
        AddFolder(package, file.folder);
        // The key joins folder and file name; a repeat overwrites both the file and its plan at
        // the earlier index, which keeps package.files and planned aligned.
        const auto [slot, fresh] = positions.try_emplace(file.folder + '/' + file.fileName, package.files.size());
        if (fresh) {
            package.files.push_back(std::move(file));
            planned.push_back(std::move(plan));
        } else {
            package.files[slot->second] = std::move(file);
            planned[slot->second] = std::move(plan);
        }
    }
    // A break leaves status at UNZ_OK with error already set; only a walk that ends on another
    // status than end-of-list is reported as damage.
    if (error.empty() && status != UNZ_END_OF_LIST_OF_FILE)
        error = "damaged archive";
    for (std::size_t i = 0; i < package.files.size() && error.empty(); ++i) {
        LegacyFile& file = package.files[i];
        // Unpacked paths are 0.dwg, 1.dwg and so on, in the order of package.files.
        file.path = unpackDir / (std::to_string(i) + ".dwg");
        if (unzGoToFilePos64(zip, &planned[i].position) != UNZ_OK || !UnpackCurrent(zip, file.size, file.path))
            error = "damaged entry " + planned[i].entryName;
    }
    unzClose(zip);
    // On error, files already unpacked stay in unpackDir for the caller to remove along with the
    // directory.
    if (!error.empty())
        return std::nullopt;
    return package;
}

}  // namespace blockdock::server
