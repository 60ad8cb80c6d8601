/*
 * Maps an untrusted entry name to a path under the destination folder. It splits the name on
 * either separator, drops empty and "." components, and refuses the whole name when it is absolute
 * or when any component fails IsSafePathComponent. The surviving components are joined with "/".
 */
#include "ZipEntryPath.h"

#include "SafeName.h"

#include <QStringList>

namespace blockdock {
namespace {

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool IsAbsolute(const QString& name)
{
    // Safe only because the caller has already refused an empty name; front() needs at least one
    // character.
    if (IsSeparator(name.front()))
        return true;
    // Only an ASCII letter followed by a colon counts as a drive; "1:x" is passed on to the
    // component check.
    const bool driveLetter = name.size() >= 2 && name[1] == u':'
                             && ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'));
    return driveLetter;
}

} // namespace

ZipEntryTarget ResolveZipEntry(const QString& destDir, const QString& name)
{
    if (name.isEmpty() || IsAbsolute(name))
        return {};
    QStringList components;
    qsizetype start = 0;
    // The loop runs one step past the end so the last component is flushed at i == size. For
    // "a\\.\\b/" this gives the components a and b, a trailing separator, and so Kind Folder.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsSeparator(name[i]))
            continue;
        const QString component = name.mid(start, i - start);
        start = i + 1;
        if (component.isEmpty() || component == u".")
            continue;
        // One refused component rejects the entire name instead of being dropped, so no partial
        // path is ever returned.
        if (!IsSafePathComponent(component))
            return {};
        components.append(component);
    }
    if (components.isEmpty())
        return {};
    const auto kind = IsSeparator(name.back()) ? ZipEntryTarget::Kind::Folder : ZipEntryTarget::Kind::File;
    return {kind, destDir + u'/' + components.join(u'/')};
}

} // namespace blockdock
