#pragma once

#include <optional>
#include <string>
#include <vector>

namespace blockdock::server {

// The legacy folder names a migration announces, "a*b*c"; names that are not safe are left out.
[[nodiscard]] std::vector<std::string> SplitFolderList(const std::string& list);

// The user number of a package file named "<number>.zip".
[[nodiscard]] std::optional<long long> PackageOwner(const std::string& fileName);

}  // namespace blockdock::server
