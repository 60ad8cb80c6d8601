/*
 * Checks user accounts and reads them from "NUMBER:TOKEN" option text or from a users file of
 * "NUMBER TOKEN" lines. ParseUsersFile rebuilds each line in option form, so both paths go through
 * ParseAccount and IsValidAccount.
 */
#include "UserList.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

namespace blockdock::server {

bool IsValidAccount(const UserAccount& account)
{
    const std::string& token = account.token;
    return account.id > 0 && token.size() >= 8 && token.size() <= 128 && token.front() != '-' &&
           std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      c == '.' || c == '~';
           });
}

bool ParseAccount(std::string_view text, UserAccount& account)
{
    // The token is everything after the first colon, so a second colon lands in the token and
    // fails the character check; an empty number or one with "+" fails from_chars, and zero or a
    // negative one fails the id > 0 test.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view number = text.substr(0, colon);
    long long id = 0;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), id);
    if (status != std::errc() || end != number.data() + number.size())
        return false;
    account = {id, std::string(text.substr(colon + 1))};
    return IsValidAccount(account);
}

bool ParseUsersFile(const std::string& text, std::vector<UserAccount>& users, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    std::set<long long> ids;
    std::set<std::string> tokens;
    // Line numbers count every line, blank and comment lines included, so messages match the file
    // as written.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream fields(line);
        std::string first;
        std::string token;
        std::string rest;
        if (!(fields >> first) || first.starts_with('#'))
            continue;
        UserAccount account;
        // A third field on the line is refused, as are a missing token and an invalid account.
        if (!(fields >> token) || (fields >> rest) || !ParseAccount(first + ':' + token, account)) {
            error = "line " + std::to_string(number) + ": expected a user number and a token";
            return false;
        }
        // Repeats are checked only within this file; on any error, accounts from earlier lines
        // stay appended to users.
        if (!ids.insert(account.id).second || !tokens.insert(account.token).second) {
            error = "line " + std::to_string(number) + ": user number or token given twice";
            return false;
        }
        users.push_back(std::move(account));
    }
    return true;
}

}  // namespace blockdock::server
