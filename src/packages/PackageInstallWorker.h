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
// The package is fetched into N + ".zip" and unpacked into the root while the previous N waits in
// the swap folder. The install fails, bringing the previous N back, when the download fails, the
// archive cannot be read, an entry fails (damaged, disk full) or the package holds no folder N.
// On success "version.ini" records the catalogue's ver for N.
void PackageInstallWorker(const PackageInstallJob& job, MessagePump& panel) noexcept;

} // namespace blockdock
