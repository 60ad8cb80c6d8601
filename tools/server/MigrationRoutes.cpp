#include "HttpReplies.h"
#include "LegacyPackage.h"
#include "MigrationNames.h"
#include "ReceivedFile.h"
#include "Routes.h"
#include "TemporaryFolder.h"

namespace blockdock::server {
namespace {

// Replaces the user's favourites by the package's content. False when nothing was changed.
bool ImportPackage(ServerState& state, long long user, const std::vector<std::string>& announced, const std::filesystem::path& zip)
{
    // The blocks are unpacked next to the upload and moved into the store from there.
    const TemporaryFolder unpacked(state.tmpDir);
    std::string error;
    const auto package = unpacked.path().empty() ? std::nullopt : ReadLegacyPackage(zip, user, unpacked.path(), error);
    if (!package)
        return false;

    // Folders announced by "lfsync" come first, so empty legacy folders survive too.
    std::vector<ImportedFolder> folders;
    auto folderNamed = [&folders](const std::string& name) -> ImportedFolder& {
        for (auto& folder : folders) {
            if (folder.name == name)
                return folder;
        }
        return folders.emplace_back(ImportedFolder{name, {}});
    };
    for (const auto& name : announced)
        folderNamed(name);
    for (const auto& name : package->folders)
        folderNamed(name);

    std::vector<std::string> written;
    bool ok = true;
    const std::string info = "migrated " + UtcNow();
    for (const auto& file : package->files) {
        const auto key = state.store.adopt(file.path);
        if (!key) {
            ok = false;
            break;
        }
        written.push_back(*key);
        folderNamed(file.folder).blocks.push_back({file.fileName, *key, static_cast<long long>(file.size), info});
    }
    std::vector<std::string> freed;
    if (!ok || state.db->replaceAll(user, folders, freed) != DbResult::Ok) {
        for (const auto& key : written)
            state.store.remove(key);
        return false;
    }
    for (const auto& key : freed)
        state.store.remove(key);
    return true;
}

}  // namespace

void AddMigrationRoutes(httplib::Server& server, ServerState& state)
{
    PostForm(server, "/gallery/lfsync", [&state](const httplib::Request& req, httplib::Response& res) {
        if (const auto user = Authenticate(state, req, res)) {
            state.migration->announce(*user, SplitFolderList(req.get_param_value("fs")));
            ReplyWord(res, "success");
        }
    });

    // The upload carries no token: it is taken only for a user who announced it with
    // "lfsync" shortly before, and its file name must be that user's number.
    // An upload nobody announced is refused as soon as its file name has arrived, and so is
    // one beyond the packages taken at the same moment (the announcement stays for a retry).
    server.Post(kPackageUploadPath, [&state](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::optional<long long> user;
        ConcurrencyLimit::Place place;
        const auto upload = ReceivedFile::Receive(req, reader, state.tmpDir, [&](const std::string& fileName) {
            user = PackageOwner(fileName);
            return user && state.migration->announced(*user) && (place = state.migrations.enter());
        });
        const auto announced = upload ? state.migration->takeAnnouncement(*user) : std::nullopt;
        if (!announced || !ImportPackage(state, *user, *announced, upload->path()))
            return ReplyWord(res, "error");
        if (state.migration->delay().count() == 0)
            return ReplyWord(res, "success");
        // An empty reply tells the panel to poll "lfstatu" until the processing is over.
        state.migration->startProcessing(*user);
        ReplyWord(res, "");
    });

    PostForm(server, "/gallery/lfupload_end", [&state](const httplib::Request& req, httplib::Response& res) {
        if (const auto user = Authenticate(state, req, res)) {
            state.migration->end(*user);
            ReplyWord(res, "success");
        }
    });

    PostForm(server, "/gallery/lfstatu", [&state](const httplib::Request& req, httplib::Response& res) {
        if (const auto user = Authenticate(state, req, res))
            ReplyWord(res, state.migration->processing(*user) ? "1" : "0");
    });

    PostForm(server, "/gallery/sharef", [&state](const httplib::Request& req, httplib::Response& res) {
        if (const auto user = Authenticate(state, req, res)) {
            state.db->recordShare(*user, UtcNow());
            ReplyWord(res, "success");
        }
    });
}

}  // namespace blockdock::server
