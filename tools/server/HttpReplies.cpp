/*
 * Holds small helpers shared by the routes. They register form POSTs, write word, XML and streamed
 * file replies, authenticate by token, and parse ids, the force flag and the current UTC time.
 */
#include "HttpReplies.h"

#include <charconv>
#include <ctime>
#include <fstream>
#include <memory>

namespace blockdock::server {

void PostForm(httplib::Server& server, const std::string& pattern, httplib::Server::Handler handler)
{
    server.Post(pattern, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                        const httplib::ContentReader& reader) {
        // The body is drained only when the header announces one; the reader returns true for
        // every piece, so each piece is accepted and discarded.
        if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding"))
            reader([](const char*, std::size_t) { return true; });
        handler(req, res);
    });
}

void ReplyWord(httplib::Response& res, std::string_view word)
{
    res.status = 200;
    res.set_content(std::string(word), "text/plain; charset=utf-8");
}

void ReplyXml(httplib::Response& res, std::string xml)
{
    res.status = 200;
    res.set_content(std::move(xml), "text/xml; charset=utf-8");
}

void ReplyFile(httplib::Response& res, const std::filesystem::path& file, const char* contentType)
{
    // Held by a shared_ptr because the content provider outlives this call and may be called
    // several times, reusing the open stream.
    auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!*in || error) {
        res.status = 404;
        return;
    }
    res.status = 200;
    res.set_content_provider(static_cast<std::size_t>(size), contentType,
                             [in](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 char buffer[1 << 16];
                                 in->seekg(static_cast<std::streamoff>(offset));
                                 // Each call sends at most 64 KiB starting at the requested
                                 // offset; returning false ends the reply when nothing was read or
                                 // the sink refused the write.
                                 in->read(buffer, static_cast<std::streamsize>(std::min(length, sizeof buffer)));
                                 const auto got = in->gcount();
                                 return got > 0 && sink.write(buffer, static_cast<std::size_t>(got));
                             });
}

std::optional<long long> Authenticate(ServerState& state, const httplib::Request& req, httplib::Response& res)
{
    const auto user = state.db->userByToken(req.get_param_value("usertoken"));
    if (!user) {
        ReplyWord(res, "error");
        // The status is set after ReplyWord, which itself sets 200.
        res.status = 403;
    }
    return user;
}

std::optional<long long> ParseId(std::string_view text)
{
    long long id = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole text must be a number above zero: "12a", "0" and "-3" are all rejected, and so is
    // a value that overflows long long.
    if (status != std::errc() || end != text.data() + text.size() || id <= 0)
        return std::nullopt;
    return id;
}

std::optional<bool> ParseForce(const httplib::Request& req)
{
    // An absent parameter counts as false, not as an invalid value.
    if (!req.has_param("force"))
        return false;
    const std::string force = req.get_param_value("force");
    if (force == "0" || force == "false")
        return false;
    if (force == "1" || force == "true")
        return true;
    return std::nullopt;
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    // The stamp is 20 characters, well within the 32-byte buffer; gmtime_r is used because it does
    // not share a static result between threads.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return stamp;
}

}  // namespace blockdock::server
