/*
 * Owns the server's shared state and its HTTP server. open() loads the data folder step by step
 * (temporary folder, favourites database, users, migration tracker, library index, packages, ads),
 * sets connection limits and handlers, registers the routes and binds; run() then serves until
 * stop(). open() must succeed before run(), and the first step that fails sets `error` and skips
 * the rest.
 */
#include "LibraryServer.h"

#include "HttpReplies.h"
#include "HttpServer.h"
#include "Routes.h"
#include "UserList.h"

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace blockdock::server {
namespace fs = std::filesystem;

namespace {

// 256 << 20 bytes is 256 MiB, the largest upload body, used both for the connection limits and for
// the payload length.
constexpr std::size_t kMaxUploadBytes = 256u << 20;
// How long after "lfsync" a package upload is still taken.
constexpr std::chrono::minutes kAnnouncementWindow{10};

}  // namespace

LibraryServer::LibraryServer(ServerOptions options) : http_(std::make_unique<HttpServer>())
{
    state_.options = std::move(options);
}

LibraryServer::~LibraryServer() = default;

bool LibraryServer::loadUsers(std::string& error)
{
    // Users of the users file, then those of the command line, which win for the same number.
    std::vector<UserAccount> fromFile;
    const fs::path usersFile = state_.options.dataDir / "users.txt";
    // A missing users file is not an error; only a file that fails to parse is.
    if (std::ifstream in{usersFile}) {
        std::ostringstream text;
        text << in.rdbuf();
        if (!ParseUsersFile(text.str(), fromFile, error)) {
            error = usersFile.string() + ": " + error;
            return false;
        }
    }
    // Keyed by user number: the command-line loop runs second and overwrites file entries with the
    // same number, and the list comes out sorted by number.
    std::map<long long, std::string> byNumber;
    for (const auto& account : fromFile)
        byNumber[account.id] = account.token;
    for (const auto& account : state_.options.users)
        byNumber[account.id] = account.token;
    std::vector<UserAccount> users;
    for (const auto& [id, token] : byNumber)
        users.push_back({id, token});
    if (users.empty())
        warnings_.push_back("no users: favourites requests will all be refused");
    // Needs state_.db, so open() calls this only after the database has opened.
    return state_.db->setUsers(users, error);
}

bool LibraryServer::open(std::string& error)
{
    const fs::path data = state_.options.dataDir;
    std::error_code fsError;
    if (!fs::is_directory(data / "libraries", fsError)) {
        error = data.string() + " holds no libraries folder (make one with --make-sample)";
        return false;
    }
    state_.adsDir = data / "ads";
    state_.tmpDir = data / "tmp";
    state_.store = BlockStore(data / "store");
    // Emptied and recreated on every start; errors from either call are ignored here.
    fs::remove_all(state_.tmpDir, fsError);  // leftovers of an interrupted upload
    fs::create_directories(state_.tmpDir, fsError);

    state_.db = FavouritesDb::Open(data / "favourites.sqlite", error);
    // loadUsers writes into the database, so it runs only once Open has returned one.
    if (!state_.db || !loadUsers(error))
        return false;
    state_.migration = std::make_unique<MigrationTracker>(state_.options.migrationDelay, kAnnouncementWindow);
    state_.index = LibraryIndex::Load(data / "libraries", warnings_);
    state_.packages = PackageCache(data / "cache" / "packages");
    // hardware_concurrency may report 0; the max keeps at least one builder thread.
    if (!state_.packages.prepare(state_.index, std::max(1u, std::thread::hardware_concurrency()), error))
        return false;
    state_.ads = LoadAds(state_.adsDir, warnings_);

    HttpServer& http = *http_;
    http.setThreads(state_.options.threads);
    ConnectionLimits limits;
    limits.maxUploadBody = kMaxUploadBytes;
    limits.uploadPaths = {kCollectPath, kPackageUploadPath};
    limits.perAddress = state_.options.connectionsPerAddress;
    http.setLimits(limits);
    http.set_payload_max_length(kMaxUploadBytes);
    // A client that waits for "100 Continue" before sending a block learns of a bad token
    // without sending it.
    http.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Only the collect path checks the token early; any other request is told to continue.
        return req.path == kCollectPath && !Authenticate(state_, req, res) ? 403 : 100;
    });
    // Any exception a handler throws becomes a 500 reply carrying the word "error".
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ReplyWord(res, "error");
        res.status = 500;
    });
    if (state_.options.log) {
        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // Behind a proxy on this machine the client is the one the proxy names.
            const bool proxied = (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1") && req.has_header("X-Real-IP");
            std::ostringstream line;
            line << (proxied ? req.get_header_value("X-Real-IP") : req.remote_addr) << ' ' << req.method << ' ' << req.target << ' '
                 << res.status << ' ' << res.body.size() << '\n';
            std::cerr << line.str();
        });
    }
    AddLibraryRoutes(http, state_);
    AddFavouritesRoutes(http, state_);
    AddMigrationRoutes(http, state_);

    const std::string& host = state_.options.host;
    port_ = http.bind(host, state_.options.port, error);
    // A non-positive port means the bind failed; `error` already holds the reason and gets the
    // address put in front of it.
    if (port_ <= 0) {
        error = "cannot listen on " + host + ':' + std::to_string(state_.options.port) + ": " + error;
        return false;
    }
    // listenUrl needs port_, so this follows the bind; a configured public address takes its place
    // in the URLs the replies carry.
    state_.base = state_.options.publicUrl.empty() ? listenUrl() : state_.options.publicUrl;
    return true;
}

bool LibraryServer::run()
{
    return http_->serve();
}

void LibraryServer::stop()
{
    http_->stop();
}

bool LibraryServer::running() const
{
    return http_->serving();
}

}  // namespace blockdock::server
