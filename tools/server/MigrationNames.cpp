/*
 * Parses the two pieces of a migration: the "*"-separated folder list of an announcement and the
 * user number in a package's file name.
 */
#include "MigrationNames.h"

#include "HttpReplies.h"
#include "SafeName.h"

namespace blockdock::server {

std::vector<std::string> SplitFolderList(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    // The "<=" lets a trailing or empty piece be read: "a**b" yields "a", "" and "b", each kept
    // only if IsSafeName accepts it.
    while (start <= list.size()) {
        const auto star = list.find('*', start);
        std::string name = list.substr(start, star - start);
        if (IsSafeName(name))
            names.push_back(std::move(name));
        if (star == std::string::npos)
            break;
        start = star + 1;
    }
    return names;
}

std::optional<long long> PackageOwner(const std::string& fileName)
{
    // "42.zip" gives ParseId("42"); a name without ".zip" gives nothing.
    return fileName.ends_with(".zip") ? ParseId(std::string_view(fileName).substr(0, fileName.size() - 4)) : std::nullopt;
}

}  // namespace blockdock::server
