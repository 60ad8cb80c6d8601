#include "InstallSwap.h"

#include "FileOps.h"

#include <QDir>
#include <QFileInfo>

namespace blockdock {
namespace {

const QString kSwapSuffix = QStringLiteral("_tempDel");
// A committed swap folder being deleted.
const QString kDoneSuffix = QStringLiteral("_tempDel.done");

} // namespace

QString LibraryFolderPath(const QString& libraryRoot, const QString& library)
{
    return libraryRoot + u'/' + library;
}

QString SwapFolderPath(const QString& libraryRoot, const QString& library)
{
    return LibraryFolderPath(libraryRoot, library) + kSwapSuffix;
}

bool SwapOutLibrary(const QString& libraryRoot, const QString& library)
{
    const QString folder = LibraryFolderPath(libraryRoot, library);
    if (!QFileInfo::exists(folder))
        return true;
    return RenamePath(folder, SwapFolderPath(libraryRoot, library));
}

void DiscardLibraryInstall(const QString& libraryRoot, const QString& library)
{
    const QString folder = LibraryFolderPath(libraryRoot, library);
    const QFileInfo current(folder);
    if (current.isDir() && !current.isSymLink())
        DeleteTree(folder);
    else
        QFile::remove(folder);
    const QString swap = SwapFolderPath(libraryRoot, library);
    if (QFileInfo(swap).isDir())
        RenamePath(swap, folder);
}

void RestoreSwappedLibrary(const QString& libraryRoot, const QString& library)
{
    if (QFileInfo(SwapFolderPath(libraryRoot, library)).isDir())
        DiscardLibraryInstall(libraryRoot, library);
}

void CommitSwappedLibrary(const QString& libraryRoot, const QString& library)
{
    const QString swap = SwapFolderPath(libraryRoot, library);
    if (!QFileInfo::exists(swap))
        return;
    const QString done = LibraryFolderPath(libraryRoot, library) + kDoneSuffix;
    DeleteTree(done);
    if (RenamePath(swap, done))
        DeleteTree(done);
}

void RestoreInterruptedInstalls(const QString& libraryRoot)
{
    if (libraryRoot.isEmpty())
        return;
    const QDir root(libraryRoot);
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name.endsWith(kDoneSuffix))
            DeleteTree(root.filePath(name));
        else if (name.endsWith(kSwapSuffix) && name.size() > kSwapSuffix.size())
            RestoreSwappedLibrary(libraryRoot, name.chopped(kSwapSuffix.size()));
    }
}

} // namespace blockdock
