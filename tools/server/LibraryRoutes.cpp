/*
 * Registers the library server's read-only routes on the shared ServerState. Three form posts
 * answer with XML built from the index, the package cache and the ad list, and three GET routes
 * stream files. Each download route looks the requested name up in what was loaded at start
 * (package cache, library index, ad list) and answers 404 for anything else, so a request path is
 * never joined onto a folder before it has been matched.
 */
#include "HttpReplies.h"
#include "ReplyXml.h"
#include "Routes.h"

#include <algorithm>

namespace blockdock::server {
namespace {

// "a/b/c" split at "/"; the parts must all be servable names.
std::optional<std::vector<std::string>> SplitServable(const std::string& path, std::size_t count)
{
    // Splits at every slash and keeps empty pieces: "Sofas/01/a.dwg" gives three parts, and "a/b/"
    // gives "a", "b" and "".
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // A path with more or fewer parts than `count`, or with any part that IsServableName rejects,
    // yields nothing.
    if (parts.size() != count || !std::all_of(parts.begin(), parts.end(), [](const auto& part) { return IsServableName(part); }))
        return std::nullopt;
    return parts;
}

}  // namespace

void AddLibraryRoutes(httplib::Server& server, ServerState& state)
{
    PostForm(server, "/oss/selpageinfo", [&state](const httplib::Request&, httplib::Response& res) {
        ReplyXml(res, CatalogueXml(state.index, state.packages, state.base));
    });

    PostForm(server, "/gallery/search_gallery2", [&state](const httplib::Request& req, httplib::Response& res) {
        const auto hits = state.index.search(req.get_param_value("search_content"), state.options.searchLimit);
        ReplyXml(res, SearchXml(hits, state.options.searchNom, state.base));
    });

    PostForm(server, "/gallery/gad", [&state](const httplib::Request&, httplib::Response& res) {
        ReplyXml(res, AdsXml(state.ads, state.base));
    });

    server.Get("/packages/(.+)", [&state](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        // "Lib.zip" looks up the package "Lib"; a name without ".zip" skips the lookup and ends in
        // 404.
        const auto package = file.ends_with(".zip") ? state.packages.find(file.substr(0, file.size() - 4)) : std::nullopt;
        if (!package) {
            res.status = 404;
            return;
        }
        ReplyFile(res, package->path, "application/zip");
    });

    server.Get("/files/(.+)", [&state](const httplib::Request& req, httplib::Response& res) {
        // Set before any check, so every early return below answers 404.
        res.status = 404;
        const auto parts = SplitServable(req.matches[1], 3);
        const Library* library = parts ? state.index.find((*parts)[0]) : nullptr;
        if (!library)
            return;
        // Only indexed blocks are served, so nothing else in a library folder leaks out.
        for (const auto& category : library->categories) {
            // Categories and blocks are matched by exact name, so only a file the index listed at
            // start is ever opened.
            if (category.name != (*parts)[1])
                continue;
            for (const auto& block : category.blocks) {
                if (block.fileName == (*parts)[2])
                    ReplyFile(res, library->folder / category.name / block.fileName, "application/octet-stream");
            }
        }
    });

    server.Get("/ads/(.+)", [&state](const httplib::Request& req, httplib::Response& res) {
        const std::string picture = req.matches[1];
        // Only a picture named by one of the loaded ads is served.
        const bool known = std::any_of(state.ads.begin(), state.ads.end(), [&](const Ad& ad) { return ad.picture == picture; });
        if (!known) {
            res.status = 404;
            return;
        }
        ReplyFile(res, state.adsDir / picture, "image/png");
    });
}

}  // namespace blockdock::server
