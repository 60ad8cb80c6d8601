#pragma once
// Helpers of the server's fuzz targets.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// A failed check is a finding.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The folder of this process for a fuzz target's files (named by the first call), removed at
// exit. It lies in memory (/dev/shm) where there is such a file system: on a disk each
// truncation and deletion may wait for the device, and every input would cost milliseconds.
inline const std::filesystem::path& ScratchFolder(const std::string& name)
{
    namespace fs = std::filesystem;
    static const fs::path folder = [&name] {
        std::error_code error;
        const fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path path = base / (name + '-' + std::to_string(getpid()));
        fs::remove_all(path, error);
        fs::create_directories(path);
        return path;
    }();
    // Registered once the folder is made, so that it runs before the folder's path is destroyed.
    static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(ScratchFolder({})); }) == 0;
    (void)removedAtExit;
    return folder;
}
