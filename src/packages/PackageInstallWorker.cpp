#include "PackageInstallWorker.h"

#include "ExtractZip.h"
#include "HttpTransport.h"
#include "IniFile.h"
#include "InstallSwap.h"
#include "Message.h"
#include "MessagePump.h"
#include "SafeName.h"

#include <QFile>
#include <QFileInfo>

namespace blockdock {
namespace {

void Report(MessagePump& panel, std::uint64_t code, std::int64_t value)
{
    panel.post(Message{UM_DOWNLOAD_PROGRESS, code, value});
}

// Install failed or succeeded: the one terminal report.
void Finish(MessagePump& panel, bool installed)
{
    Report(panel, 1, installed ? 1 : 0);
}

} // namespace

void PackageInstallWorker(const PackageInstallJob& job, MessagePump& panel) noexcept
{
    const QString& root = job.libraryRoot;
    const QString& library = job.library;
    if (root.isEmpty()) {
        Report(panel, 5, 0);
        return;
    }
    Report(panel, 4, 0);
    if (!IsSafePathComponent(library)) {
        Finish(panel, false);
        return;
    }
    // An install of this library that never committed left the last complete copy aside.
    RestoreSwappedLibrary(root, library);

    const QString package = LibraryFolderPath(root, library) + QStringLiteral(".zip");
    QFile::remove(package);
    if (!HttpGetToFile(job.record.url, package, &panel, 0) || !SwapOutLibrary(root, library)) {
        Finish(panel, false);
        return;
    }
    const ExtractResult extracted = ExtractZip(package, root, &panel);
    if (!extracted.opened || !extracted.complete || !QFileInfo(LibraryFolderPath(root, library)).isDir()) {
        DiscardLibraryInstall(root, library);
        Finish(panel, false);
        return;
    }
    CommitSwappedLibrary(root, library);
    // A failed write leaves the previous version recorded, so the update is offered again.
    (void)WriteIniValue(root + QStringLiteral("/version.ini"), QStringLiteral("version"), library, job.record.ver);
    Finish(panel, true);
}

} // namespace blockdock
