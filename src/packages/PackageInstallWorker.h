#pragma once
// The install of one library package, run on its own thread. It touches no panel state: the panel
// learns everything from its UM_DOWNLOAD_PROGRESS reports.

#include "LibraryCatalogue.h"

#include <QString>

namespace blockdock {

class MessagePump;

struct PackageInstallJob {
    QString library;      // N: the folder the package fills, in the library root
    LibraryRecord record;  // url and ver from the catalogue
    QString libraryRoot;   // empty: not set
};

// Reports to panel, as UM_DOWNLOAD_PROGRESS wParam / lParam:
//   4 / 0 when the download starts; 0 / bytes during it (tag 0); 100 / percent during extraction;
//   then exactly one of 1 / 1 installed, 1 / 0 failed, or 5 / 0 alone when the root is not set.
// The package is fetched into N + ".zip" and unpacked into the private staging folder; only its
// folder N is committed into the root (InstallSwap.h), and the rest of the package is dropped.
// The install fails, leaving the installed N and its version as they were, when N is no library
// name, the download fails, the package does not match the catalogue's sha256, the file system
// lacks room for the declared unpacked size plus 64 MiB, the archive cannot be read, an entry
// fails (damaged, disk full), the package holds no folder N, or a rename of the commit fails.
// On success "version.ini" records the catalogue's ver for N.
void PackageInstallWorker(const PackageInstallJob& job, MessagePump& panel) noexcept;

} // namespace blockdock
