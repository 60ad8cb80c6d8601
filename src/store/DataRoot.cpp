/*
 * Resolves where the panel stores its files: a configured docDir when it exists, otherwise
 * Documents. The data root and program folder are each computed once and kept for the rest of the
 * process.
 */
#include "DataRoot.h"

#include "Settings.h"
#include "StandardFolders.h"

#include <QFileInfo>

namespace blockdock {

QString ResolveDataRoot(Settings& settings, const QString& documents)
{
    const QString docDir = settings.docDir();
    if (!docDir.isEmpty() && QFileInfo::exists(docDir))
        return docDir;
    if (!QFileInfo::exists(documents))
        settings.setText(QStringLiteral("docDir"), QString());
    return documents;
}

QString GetDataRoot()
{
    // The static local is initialised once, even with concurrent first calls, so later changes to
    // docDir have no effect until restart.
    static const QString root = ResolveDataRoot(AppSettings(), DocumentsFolder());
    return root;
}

QString GetLibraryRoot()
{
    return GetDataRoot() + QStringLiteral("/Tessellary");
}

QString GetModuleDirectory()
{
    static const QString folder = ProgramFolder();
    return folder;
}

} // namespace blockdock
