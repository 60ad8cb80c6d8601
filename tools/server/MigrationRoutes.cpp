#include "HttpReplies.h"
#include "LegacyPackage.h"
#include "ReceivedFile.h"
#include "Routes.h"
#include "SafeName.h"

namespace blockdock::server {
namespace {

// "a*b*c" to its safe names.
std::vector<std::string> SplitFolderList(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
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

// The user number of a package file named "<number>.zip".
std::optional<long long> PackageOwner(const std::string& fileName)
{
    return fileName.ends_with(".zip") ? ParseId(std::string_view(fileName).substr(0, fileName.size() - 4)) : std::nullopt;
}

// Replaces the user's favourites by the package's content. False when nothing was changed.
bool ImportPackage(ServerState& state, long long user, const std::vector<std::string>& announced, const std::filesystem::path& zip)
{
    std::string error;
    const auto package = ReadLegacyPackage(zip, user, error);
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
        const auto key = state.store.put(file.bytes);
        if (!key) {
            ok = false;
            break;
        }
        written.push_back(*key);
        folderNamed(file.folder).blocks.push_back({file.fileName, *key, static_cast<long long>(file.bytes.size()), info});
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
    // An upload nobody announced is refused as soon as its file name has arrived.
    server.Post(kPackageUploadPath, [&state](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        std::optional<long long> user;
        const auto upload = ReceivedFile::Receive(req, reader, state.tmpDir, [&](const std::string& fileName) {
            user = PackageOwner(fileName);
            return user && state.migration->announced(*user);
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
