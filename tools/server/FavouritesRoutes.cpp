/*
 * Registers the favourites routes. Every route except the /fav/ download first maps the request's
 * token to a user, then checks the query's ids and names, calls FavouritesDb and answers with a
 * word, an XML list or a file. Database calls that drop or replace a block report the store keys
 * they freed, and the route removes those files from the store afterwards. The collect upload goes
 * the other way: it adopts the received file into the store first, and removes it again if the
 * database refuses the row.
 */
#include "HttpReplies.h"
#include "LegacyPackage.h"
#include "ReceivedFile.h"
#include "ReplyXml.h"
#include "Routes.h"
#include "SafeName.h"

namespace blockdock::server {
namespace {

// Folder names become local folder names on the panel's side, so they follow the same rule.
bool IsFolderName(const std::string& name)
{
    return IsSafeName(name);
}

bool IsBlockName(const std::string& name)
{
    // A block name must pass both the safe-name rule and the drawing-extension check; callers
    // answer "error" when either fails.
    return IsSafeName(name) && HasDwgExtension(name);
}

void FreeFiles(ServerState& state, const std::vector<std::string>& keys)
{
    for (const auto& key : keys)
        state.store.remove(key);
}

void FolderRequest(ServerState& state, long long user, const httplib::Request& req, httplib::Response& res)
{
    // "operate" picks add, update or del. Any other value, or update or del without a valid
    // favorites_id, falls through to the final "error".
    const std::string operate = req.get_param_value("operate");
    if (operate == "add") {
        const std::string name = req.get_param_value("favorites");
        if (!IsFolderName(name))
            return ReplyWord(res, "error");
        // A new folder is answered with the whole folder list, not just the new row; a duplicate
        // name gets the reply word "favorites is exist".
        switch (state.db->createFolder(user, name)) {
        case DbResult::Ok:
            return ReplyXml(res, FolderListXml(state.db->folders(user)));
        case DbResult::Exists:
            return ReplyWord(res, "favorites is exist");
        default:
            return ReplyWord(res, "error");
        }
    }
    // Parsed once for update and del; "add" has already returned, so it never needs an id.
    const auto folderId = ParseId(req.get_param_value("favorites_id"));
    if (operate == "update" && folderId) {
        const std::string name = req.get_param_value("newname");
        if (!IsFolderName(name))
            return ReplyWord(res, "error");
        const DbResult result = state.db->renameFolder(user, *folderId, name);
        return ReplyWord(res, result == DbResult::Ok ? "success" : result == DbResult::Exists ? "favorites is exist" : "error");
    }
    if (operate == "del" && folderId) {
        std::vector<std::string> freed;
        const DbResult result = state.db->deleteFolder(user, *folderId, freed);
        // Whatever keys deleteFolder reported are removed, even when its result is not Ok.
        FreeFiles(state, freed);
        return ReplyWord(res, result == DbResult::Ok ? "success" : "error");
    }
    ReplyWord(res, "error");
}

// The upload of one block: "1" collected, "2" the name is taken and force is off, "3" failed.
// Everything the query decides is checked before the body is read.
const char* CollectBlock(ServerState& state, long long user, const httplib::Request& req, const httplib::ContentReader& reader)
{
    // An unparseable force such as "yes", or a non-empty favorites_id that is not a positive
    // number, fails with "3" before any body byte is read.
    const auto force = ParseForce(req);
    const std::string folderText = req.get_param_value("favorites_id");
    if (!force || (!folderText.empty() && !ParseId(folderText)))
        return "3";
    // The name filter admits only names that IsBlockName accepts.
    auto upload = ReceivedFile::Receive(req, reader, state.tmpDir, [](const std::string& name) { return IsBlockName(name); });
    // An empty file is no drawing.
    if (!upload || upload->size() == 0)
        return "3";
    // Without a folder id (a block that lay directly in the legacy favourites folder) the
    // block goes to the folder that a migration package gives such blocks.
    const auto folderId = folderText.empty() ? state.db->ensureFolder(user, kLegacyRootFolder) : ParseId(folderText);
    // ensureFolder gives nothing when it cannot find or make the folder.
    if (!folderId)
        return "3";
    // release is called only after adopt succeeded, so when adopt fails the upload still holds its
    // file.
    const auto key = state.store.adopt(upload->path());
    if (!key)
        return "3";
    upload->release();
    std::string freed;
    // The info text is "uploaded " followed by the UtcNow stamp.
    const NewBlock block{upload->fileName(), *key, static_cast<long long>(upload->size()), "uploaded " + UtcNow()};
    const DbResult result = state.db->addBlock(user, *folderId, block, *force, freed);
    // The just-stored file is removed on refusal, so the store keeps no file for a row that was
    // never added; Exists becomes "2", every other failure "3".
    if (result != DbResult::Ok) {
        state.store.remove(*key);
        return result == DbResult::Exists ? "2" : "3";
    }
    // freed holds the key of the block that force replaced, if one was replaced.
    state.store.remove(freed);
    return "1";
}

}  // namespace

void AddFavouritesRoutes(httplib::Server& server, ServerState& state)
{
    // Each favourites request first maps its token to a user; every later step is limited
    // to that user's folders and blocks.
    auto authenticated = [&state](auto handler) {
        // The wrapped handler runs only when Authenticate found a user; otherwise Authenticate has
        // already written the 403 reply.
        return [&state, handler](const httplib::Request& req, httplib::Response& res) {
            if (const auto user = Authenticate(state, req, res))
                handler(*user, req, res);
        };
    };

    // This route answers "empty" when the user has no folders, while get_u_f below always sends
    // the list, even an empty one.
    PostForm(server, "/gallery/get_u_collect", authenticated([&state](long long user, const httplib::Request&, httplib::Response& res) {
        const auto folders = state.db->folders(user);
        if (folders.empty())
            return ReplyWord(res, "empty");
        ReplyXml(res, FolderListXml(folders));
    }));

    PostForm(server, "/gallery/get_u_f", authenticated([&state](long long user, const httplib::Request&, httplib::Response& res) {
        ReplyXml(res, FolderListXml(state.db->folders(user)));
    }));

    PostForm(server, "/gallery/favorite", authenticated([&state](long long user, const httplib::Request& req, httplib::Response& res) {
        FolderRequest(state, user, req, res);
    }));

    PostForm(server, "/gallery/favorite_dwgs", authenticated([&state](long long user, const httplib::Request& req, httplib::Response& res) {
        const auto folderId = ParseId(req.get_param_value("favorites_id"));
        // A missing or invalid id, and a folder that is not the user's, both end in "error".
        const auto blocks = folderId ? state.db->blocks(user, *folderId) : std::nullopt;
        if (!blocks)
            return ReplyWord(res, "error");
        ReplyXml(res, BlockListXml(*blocks, state.base));
    }));

    // The token is checked before the body is read; a refused body is never read.
    server.Post(kCollectPath, [&state](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        // Registered with server.Post and a ContentReader rather than PostForm, so the body
        // reaches CollectBlock as a stream instead of being read and dropped.
        if (const auto user = Authenticate(state, req, res))
            ReplyWord(res, CollectBlock(state, *user, req, reader));
    });

    PostForm(server, "/gallery/dwg_collect", authenticated([&state](long long user, const httplib::Request& req, httplib::Response& res) {
        const auto folderId = ParseId(req.get_param_value("favorites_id"));
        const auto blockId = ParseId(req.get_param_value("dwg_id"));
        std::string freed;
        // Short-circuit order: deleteBlock runs only when operate is "del" and both ids parse.
        if (req.get_param_value("operate") != "del" || !folderId || !blockId ||
            state.db->deleteBlock(user, *folderId, *blockId, freed) != DbResult::Ok)
            return ReplyWord(res, "error");
        state.store.remove(freed);
        ReplyWord(res, "success");
    }));

    PostForm(server, "/gallery/cdwgrn", authenticated([&state](long long user, const httplib::Request& req, httplib::Response& res) {
        const auto folderId = ParseId(req.get_param_value("favorites_id"));
        const auto blockId = ParseId(req.get_param_value("dwg_id"));
        const std::string name = req.get_param_value("newname");
        if (!IsBlockName(name))
            return ReplyWord(res, "error");
        BlockRow renamed;
        // The name is checked before the ids; a missing or invalid id counts as NotFound and is
        // answered "file is not exist".
        const DbResult result =
            folderId && blockId ? state.db->renameBlock(user, *folderId, *blockId, name, renamed) : DbResult::NotFound;
        if (result == DbResult::Ok)
            return ReplyXml(res, BlockListXml({renamed}, state.base));
        ReplyWord(res, result == DbResult::NotFound ? "file is not exist" : result == DbResult::Exists ? "filename is exist" : "error");
    }));

    PostForm(server, "/gallery/mvff", authenticated([&state](long long user, const httplib::Request& req, httplib::Response& res) {
        const auto from = ParseId(req.get_param_value("ofid"));
        const auto to = ParseId(req.get_param_value("favorites_id"));
        const auto blockId = ParseId(req.get_param_value("dwg_id"));
        const auto force = ParseForce(req);
        // An unparseable force fails here, as does any missing id.
        if (!from || !to || !blockId || !force)
            return ReplyWord(res, "error");
        std::string freed;
        const DbResult result = state.db->moveBlock(user, *from, *to, *blockId, *force, freed);
        // freed is set when force overwrote a same-named block in the target folder.
        state.store.remove(freed);
        ReplyWord(res, result == DbResult::Ok ? "success" : result == DbResult::Exists ? "filename is exist" : "error");
    }));

    server.Get("/fav/(.+)", [&state](const httplib::Request& req, httplib::Response& res) {
        const std::string file = req.matches[1];
        // The key is the file name without ".dwg", so "abc.dwg" gives "abc"; a name with any other
        // ending gives an empty key.
        const std::string key = file.ends_with(".dwg") ? file.substr(0, file.size() - 4) : std::string();
        const auto path = state.store.path(key);
        // Both a stored file and a block row with that key must exist; this download asks for no
        // token.
        if (!path || !state.db->blockByKey(key)) {
            res.status = 404;
            return;
        }
        ReplyFile(res, *path, "application/octet-stream");
    });
}

}  // namespace blockdock::server
