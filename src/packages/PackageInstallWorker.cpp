#include "PackageInstallWorker.h"

#include "HttpTransport.h"
#include "IniFile.h"
#include "InstallSwap.h"
#include "Message.h"
#include "MessagePump.h"
#include "SafeName.h"

#include <QCryptographicHash>
#include <QFile>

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

// True without a checksum in the catalogue; otherwise the package must match it.
bool MatchesChecksum(const QString& package, const QString& sha256)
{
    if (sha256.isEmpty())
        return true;
    QFile file(package);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return false;
    return sha256.size() == 64 && QString::fromLatin1(hash.result().toHex()) == sha256.toLower();
}

// Download, checksum, unpacking and commit; false leaves the installed library and its version as
// they were.
bool Install(const PackageInstallJob& job, MessagePump& panel)
{
    const QString& root = job.libraryRoot;
    const QString& library = job.library;
    if (!IsLibraryName(library))
        return false;
    // An install of this library that never committed left the last complete copy aside.
    RestoreSwappedLibrary(root, library);
    DiscardStaging(root);

    const QString package = LibraryFolderPath(root, library) + QStringLiteral(".zip");
    QFile::remove(package);
    if (!HttpGetToFile(job.record.url, package, &panel, 0) || !MatchesChecksum(package, job.record.sha256)
        || !UnpackAndCommit(package, root, library, &panel))
        return false;
    // A failed write leaves the previous version recorded, so the update is offered again.
    (void)WriteIniValue(root + QStringLiteral("/version.ini"), QStringLiteral("version"), library, job.record.ver);
    FinishCommittedLibrary(root, library);
    return true;
}

} // namespace

void PackageInstallWorker(const PackageInstallJob& job, MessagePump& panel) noexcept
{
    if (job.libraryRoot.isEmpty()) {
        Report(panel, 5, 0);
        return;
    }
    Report(panel, 4, 0);
    Finish(panel, Install(job, panel));
}

} // namespace blockdock
