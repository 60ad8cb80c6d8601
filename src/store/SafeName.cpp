/*
 * Checks names that become one component of a path. It combines a lexical safety test, a fixed
 * list of names the library root keeps for itself, and a pattern for favourites folders;
 * IsLibraryName joins both tests.
 */
#include "SafeName.h"

#include <algorithm>
#include <array>

namespace blockdock {

bool IsSafePathComponent(const QString& name)
{
    // Only the exact texts "." and ".." are rejected here; longer dot-led names fall to the
    // leading-dot rule.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QChar(0));
}

bool IsReservedLibraryName(const QString& name)
{
    static const std::array<QString, 8> kOwnEntries{
        QStringLiteral("search"),          QStringLiteral("ad"),          QStringLiteral("我的收藏"),
        QStringLiteral("Show.xml"),        QStringLiteral("version.ini"), QStringLiteral("NewInfo.ini"),
        QStringLiteral("RecentlyUse.xml"), QStringLiteral("NewAllGalleryType.xml")};
    // The comparison is exact and case-sensitive, so "show.xml" is not in this list.
    if (std::find(kOwnEntries.begin(), kOwnEntries.end(), name) != kOwnEntries.end())
        return true;
    if (name.startsWith(u'.') || name.endsWith(u"_tempDel") || name.endsWith(u"_tempDel.done"))
        return true;
    // The signed-in user's favourites: the decimal user number, then "_收藏".
    const QString favourites = QStringLiteral("_收藏");
    // The size test stops the bare suffix from counting. "123_收藏" leaves the digits "123" and is
    // reserved, while "a1_收藏" is not.
    if (name.endsWith(favourites) && name.size() > favourites.size()) {
        const QString digits = name.chopped(favourites.size());
        return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    return false;
}

bool IsLibraryName(const QString& name)
{
    return IsSafePathComponent(name) && !IsReservedLibraryName(name);
}

} // namespace blockdock
