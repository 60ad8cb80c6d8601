#pragma once

#include <minizip/unzip.h>

#include <filesystem>

namespace blockdock::server {

// Opens an archive for minizip to read through a buffer of its own, or nullptr. minizip reads
// its headers a byte or two at a time and seeks between them; through stdio each of those seeks
// costs a system call, and a hostile extra field makes tens of thousands of them per entry.
// Here seeks are free, reads come from a 64 KiB window, and nothing is read past the end.
[[nodiscard]] unzFile OpenBufferedZip(const std::filesystem::path& path);

}  // namespace blockdock::server
