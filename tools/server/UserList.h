#pragma once

#include "FavouritesDb.h"

#include <string>
#include <string_view>
#include <vector>

namespace blockdock::server {

// A user number above 0 and a token of 8 to 128 letters, digits, "-", "_", "." or "~"
// (characters that need no escaping in a query), not starting with "-".
[[nodiscard]] bool IsValidAccount(const UserAccount& account);

// Parses "NUMBER:TOKEN" (the --user option).
[[nodiscard]] bool ParseAccount(std::string_view text, UserAccount& account);

// Parses the users file: one "NUMBER TOKEN" per line; blank lines and "#" comments are skipped.
// False with a message naming the line when a line is malformed or a number or token repeats.
[[nodiscard]] bool ParseUsersFile(const std::string& text, std::vector<UserAccount>& users, std::string& error);

}  // namespace blockdock::server
