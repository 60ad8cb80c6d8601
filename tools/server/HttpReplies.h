#pragma once

#include "ServerState.h"

#include <httplib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace blockdock::server {

// Registers a form request: its parameters travel in the query and its body, usually empty,
// is read and dropped. Requests without Content-Length are taken too, as plain clients send
// bodiless POSTs that way.
void PostForm(httplib::Server& server, const std::string& pattern, httplib::Server::Handler handler);

// A whole-word reply such as "success" or "1", always with status 200.
void ReplyWord(httplib::Response& res, std::string_view word);
void ReplyXml(httplib::Response& res, std::string xml);
// Streams a file; 404 when it cannot be opened.
void ReplyFile(httplib::Response& res, const std::filesystem::path& file, const char* contentType);

// The user whose token the request carries in "usertoken". Otherwise answers 403 with the
// word "error" and gives nothing.
[[nodiscard]] std::optional<long long> Authenticate(ServerState& state, const httplib::Request& req, httplib::Response& res);

// A positive decimal id, or nothing.
[[nodiscard]] std::optional<long long> ParseId(std::string_view text);

// "0" or "false": false; "1" or "true": true; absent: false; anything else: nothing.
[[nodiscard]] std::optional<bool> ParseForce(const httplib::Request& req);

// "2024-05-01T09:30:00Z", the current time in UTC.
[[nodiscard]] std::string UtcNow();

}  // namespace blockdock::server
