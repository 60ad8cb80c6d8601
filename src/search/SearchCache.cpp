/*
 * Builds the paths of the search cache and of installed blocks from server-supplied names,
 * checking each name before it is joined into a path. When class versions increase,
 * ApplyClassVersions deletes that class's cached folder and records the new version in ver.ini.
 */
#include "SearchCache.h"

#include "FileOps.h"
#include "IniFile.h"
#include "SafeName.h"

#include <QFileInfo>

namespace blockdock {
namespace {

const QString kVersionSection = QStringLiteral("version");

QString VersionsFile(const QString& libraryRoot)
{
    return SearchCacheFolder(libraryRoot) + QStringLiteral("/ver.ini");
}

} // namespace

bool IsCacheName(const QString& name)
{
    // A leading dot also excludes "." and "..". The case-insensitive comparison keeps a class
    // named "VER.INI" from colliding with the versions file.
    return IsSafePathComponent(name) && !name.startsWith(u'.') && name.compare(QStringLiteral("ver.ini"), Qt::CaseInsensitive) != 0;
}

QString SearchCacheFolder(const QString& libraryRoot)
{
    return libraryRoot + QStringLiteral("/search");
}

std::optional<QString> SearchCachePath(const QString& libraryRoot, const QString& className, const QString& subClassName,
                                       const QString& fileName)
{
    if (libraryRoot.isEmpty() || !IsCacheName(className) || !IsCacheName(subClassName) || !IsCacheName(fileName))
        return std::nullopt;
    return SearchCacheFolder(libraryRoot) + u'/' + className + u'/' + subClassName + u'/' + fileName;
}

std::optional<QString> InstalledBlockPath(const QString& libraryRoot, const QString& className, const QString& subClassName,
                                          const QString& fileName)
{
    if (libraryRoot.isEmpty() || !IsSafePathComponent(className) || !IsSafePathComponent(subClassName)
        || !IsSafePathComponent(fileName))
        return std::nullopt;
    return libraryRoot + u'/' + className + u'/' + subClassName + u'/' + fileName;
}

void ApplyClassVersions(const QString& libraryRoot, const std::vector<SearchClassVersion>& versions)
{
    const QString file = VersionsFile(libraryRoot);
    IniFile stored = IniFile::load(file);
    bool changed = false;
    // Example: stored version 3 and t=5 delete search/<class> and store 5, while t=3 is skipped. A
    // class with no stored version reads -1, so even t=0 clears it.
    for (const SearchClassVersion& version : versions) {
        // A key of ".." would name the library root's parent.
        if (!IsCacheName(version.className) || stored.integer(kVersionSection, version.className, -1) >= version.t)
            continue;
        const QString folder = SearchCacheFolder(libraryRoot) + u'/' + version.className;
        if (QFileInfo::exists(folder))
            DeleteTree(folder);
        stored.setValue(kVersionSection, version.className, QString::number(version.t));
        changed = true;
    }
    // Saving only on a change leaves ver.ini untouched when no version increased.
    if (changed)
        (void)stored.save(file);
}

} // namespace blockdock
