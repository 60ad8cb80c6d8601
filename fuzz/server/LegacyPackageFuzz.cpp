// The migration package reader over arbitrary archive bytes, with small limits so that each
// input stays quick. A package taken holds only safe names, each block unpacked into the given
// folder at its stated size, within the limits; a refused one says why.
#include "FuzzSupport.h"
#include "LegacyPackage.h"
#include "SafeName.h"
#include "TemporaryFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>


namespace {

using namespace blockdock::server;
namespace fs = std::filesystem;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path zip = ScratchFolder("blockdock-fuzz-legacy") / "package.zip";
    {
        std::ofstream out(zip, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out.flush()));
    }
    const LegacyPackageLimits limits{500, 1u << 20, 4u << 20};
    const TemporaryFolder unpacked(ScratchFolder("blockdock-fuzz-legacy"));
    Check(!unpacked.path().empty());
    std::string error;
    const auto package = ReadLegacyPackage(zip, 10001, unpacked.path(), error, limits);
    if (!package) {
        Check(!error.empty());
        return 0;
    }
    const std::set<std::string> folders(package->folders.begin(), package->folders.end());
    Check(folders.size() == package->folders.size());
    Check(std::all_of(folders.begin(), folders.end(), [](const std::string& name) { return IsSafeName(name); }));
    std::set<std::string> names;
    std::uint64_t total = 0;
    for (const auto& file : package->files) {
        Check(folders.count(file.folder) == 1 && IsSafeName(file.fileName) && HasDwgExtension(file.fileName));
        Check(names.insert(file.folder + '/' + file.fileName).second);
        Check(file.path.parent_path() == unpacked.path());
        std::error_code fsError;
        Check(fs::file_size(file.path, fsError) == file.size && !fsError && file.size <= limits.fileBytes);
        total += file.size;
    }
    Check(total <= limits.totalBytes && package->files.size() <= limits.entries);
    return 0;
}
