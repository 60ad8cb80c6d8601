/*
 * Implements a rename-based library install with recovery. UnpackAndCommit checks free space,
 * unpacks the package into the staging folder, commits that folder's copy of the library, and
 * discards staging whatever the outcome. CommitStagedLibrary renames the installed folder aside,
 * moves the staged folder in, then marks the aside copy ".done", undoing earlier renames when a
 * later one fails. At start-up, RestoreInterruptedInstalls walks the root, deleting ".done"
 * folders and passing each swap folder's library name to RestoreSwappedLibrary.
 */
#include "InstallSwap.h"

#include "ExtractZip.h"
#include "FileOps.h"
#include "SafeName.h"

#include <QDir>
#include <QFileInfo>

namespace blockdock {
namespace {

// Room left beside the unpacked package, so an install never fills the disk to the last byte.
constexpr std::uint64_t kSpareDiskBytes = 64ull << 20;

// A name ending in kDoneSuffix never ends in kSwapSuffix, so "lib_tempDel.done" is not taken for
// the swap folder of some library.
const QString kSwapSuffix = QStringLiteral("_tempDel");
const QString kDoneSuffix = QStringLiteral("_tempDel.done");

QString SwapFolderPath(const QString& libraryRoot, const QString& library)
{
    return LibraryFolderPath(libraryRoot, library) + kSwapSuffix;
}

QString DoneFolderPath(const QString& libraryRoot, const QString& library)
{
    return LibraryFolderPath(libraryRoot, library) + kDoneSuffix;
}

// isDir follows links, so a link pointing at a folder is excluded only by the isSymLink test.
bool IsRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// exists() follows links and is false for a dangling one; isSymLink makes such a name count as
// taken.
bool Exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// For a declared 100 MiB, at least 164 MiB must be free. The first comparison keeps needed + spare
// from wrapping, and an unknown size on either side refuses the install.
bool FitsOnDisk(const QString& package, const QString& libraryRoot)
{
    const std::optional<std::uint64_t> needed = DeclaredUnpackedSize(package);
    const std::optional<std::uint64_t> available = AvailableDiskBytes(libraryRoot);
    return needed && available && *needed <= UINT64_MAX - kSpareDiskBytes && *available >= *needed + kSpareDiskBytes;
}

} // namespace

QString LibraryFolderPath(const QString& libraryRoot, const QString& library)
{
    return libraryRoot + u'/' + library;
}

QString StagingFolderPath(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/.staging");
}

void DiscardStaging(const QString& libraryRoot)
{
    RemovePath(StagingFolderPath(libraryRoot));
}

void RestoreSwappedLibrary(const QString& libraryRoot, const QString& library)
{
    // Anything else is no library of ours: "._tempDel" would name the root itself.
    if (!IsLibraryName(library))
        return;
    RemovePath(DoneFolderPath(libraryRoot, library));
    const QString swap = SwapFolderPath(libraryRoot, library);
    if (!IsRealFolder(swap)) {
        RemovePath(swap);  // not ours to keep: a stale file or link
        return;
    }
    const QString folder = LibraryFolderPath(libraryRoot, library);
    // The swap folder comes back only once the uncommitted folder at N is gone; otherwise it stays
    // where it is for the next attempt.
    if (RemovePath(folder))
        RenamePath(swap, folder);
}

bool CommitStagedLibrary(const QString& libraryRoot, const QString& library)
{
    const QString staged = StagingFolderPath(libraryRoot) + u'/' + library;
    if (!IsRealFolder(staged))
        return false;
    const QString folder = LibraryFolderPath(libraryRoot, library);
    const QString swap = SwapFolderPath(libraryRoot, library);
    // A dangling link at N also counts as installed, so it is moved aside rather than blocking the
    // rename of the staged folder.
    const bool replacing = Exists(folder);
    if (replacing && !RenamePath(folder, swap))
        return false;
    if (!RenamePath(staged, folder)) {
        if (replacing)
            RenamePath(swap, folder);
        return false;
    }
    // This rename is the commit point. If moving the new folder back to staging fails, the swap
    // folder stays for RestoreSwappedLibrary.
    if (replacing && !RenamePath(swap, DoneFolderPath(libraryRoot, library))) {
        // Not committed: the new folder goes back to staging and the swapped one returns.
        if (RenamePath(folder, staged))
            RenamePath(swap, folder);
        return false;
    }
    return true;
}

bool UnpackAndCommit(const QString& package, const QString& libraryRoot, const QString& library, MessagePump* progress)
{
    if (!FitsOnDisk(package, libraryRoot))
        return false;
    // The package's top level lands in staging; only staging/library is taken, so other top-level
    // entries are dropped with staging.
    const ExtractResult extracted = ExtractZip(package, StagingFolderPath(libraryRoot), progress);
    const bool committed = extracted.opened && extracted.complete && CommitStagedLibrary(libraryRoot, library);
    DiscardStaging(libraryRoot);
    return committed;
}

void FinishCommittedLibrary(const QString& libraryRoot, const QString& library)
{
    RemovePath(DoneFolderPath(libraryRoot, library));
}

void RestoreInterruptedInstalls(const QString& libraryRoot)
{
    // An empty root would make the staging path "/.staging" at the file-system root.
    if (libraryRoot.isEmpty())
        return;
    DiscardStaging(libraryRoot);
    const QDir root(libraryRoot);
    const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QString& name : root.entryList(all)) {
        // A name that is only "_tempDel" would give an empty library name, so it is skipped.
        if (name.endsWith(kDoneSuffix))
            RemovePath(root.filePath(name));
        else if (name.endsWith(kSwapSuffix) && name.size() > kSwapSuffix.size())
            RestoreSwappedLibrary(libraryRoot, name.chopped(kSwapSuffix.size()));
    }
}

} // namespace blockdock
