#pragma once
// Unpacking a zip package into a folder. Entry names are resolved against the destination
// (ResolveZipEntry); the process's working directory is never changed.

#include <QString>

#include <cstdint>
#include <optional>

namespace blockdock {

class MessagePump;

struct ExtractResult {
    // The archive was opened and the destination folder exists.
    bool opened = false;
    // Every entry with an acceptable name was written whole. False after a damaged entry, a
    // failed write (disk full) or a file that could not be created; entries written before stay.
    bool complete = false;
};

// Opens zipPath, else zipPath + ".zip", and unpacks it into destDir, creating destDir with its
// parents. Entries with refused names and symbolic links are skipped without failing. Reports
// UM_DOWNLOAD_PROGRESS wParam 100 with the whole percentage of entries done to progressWindow
// when given, once per new value. Diagnostic lines go to standard output. Any thread; the
// caller makes sure no two extractions write the same folder.
// File entries are written by `threads` threads side by side (0: one per usable core), each
// reading the archive through a handle of its own; an entry whose name an earlier one still
// being written shares waits for it, so the later entry wins as in archive order. A failed entry
// stops the extraction: no entry starts after it, while those already being written finish.
[[nodiscard]] ExtractResult ExtractZip(const QString& zipPath, const QString& destDir, MessagePump* progressWindow,
                                       unsigned threads = 0);

// The sum of the unpacked sizes the archive's entries declare; none when the archive (zipPath
// itself) or its directory cannot be read. Extraction stops an entry that runs past its size.
std::optional<std::uint64_t> DeclaredUnpackedSize(const QString& zipPath);

} // namespace blockdock
