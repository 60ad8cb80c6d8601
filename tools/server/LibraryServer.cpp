#include "LibraryServer.h"

#include "HttpReplies.h"
#include "Routes.h"
#include "UserList.h"

#include <httplib.h>

#include <sys/socket.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace blockdock::server {
namespace fs = std::filesystem;

namespace {

}  // namespace

// cpp-httplib as packaged listens with a backlog of 5, so a burst of connections would wait
// for SYN retries; listening again on the bound socket widens the queue.
class HttpServer : public httplib::Server {
public:
    bool widenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }
};

namespace {

constexpr std::size_t kMaxRequestBytes = 256u << 20;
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
    if (std::ifstream in{usersFile}) {
        std::ostringstream text;
        text << in.rdbuf();
        if (!ParseUsersFile(text.str(), fromFile, error)) {
            error = usersFile.string() + ": " + error;
            return false;
        }
    }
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
    fs::remove_all(state_.tmpDir, fsError);  // leftovers of an interrupted upload
    fs::create_directories(state_.tmpDir, fsError);

    state_.db = FavouritesDb::Open(data / "favourites.sqlite", error);
    if (!state_.db || !loadUsers(error))
        return false;
    state_.migration = std::make_unique<MigrationTracker>(state_.options.migrationDelay, kAnnouncementWindow);
    state_.index = LibraryIndex::Load(data / "libraries", warnings_);
    state_.packages = PackageCache(data / "cache" / "packages");
    if (!state_.packages.prepare(state_.index, std::max(1u, std::thread::hardware_concurrency()), error))
        return false;
    state_.ads = LoadAds(state_.adsDir, warnings_);

    HttpServer& http = *http_;
    const unsigned threads = state_.options.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(kMaxRequestBytes);
    // Replies are written in pieces; without this small replies wait for delayed ACKs.
    http.set_tcp_nodelay(true);
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        ReplyWord(res, "error");
        res.status = 500;
    });
    if (state_.options.log) {
        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::ostringstream line;
            line << req.method << ' ' << req.target << ' ' << res.status << ' ' << res.body.size() << '\n';
            std::cerr << line.str();
        });
    }
    AddLibraryRoutes(http, state_);
    AddFavouritesRoutes(http, state_);
    AddMigrationRoutes(http, state_);

    const std::string& host = state_.options.host;
    if (state_.options.port == 0) {
        port_ = http.bind_to_any_port(host);
    } else if (http.bind_to_port(host, state_.options.port)) {
        port_ = state_.options.port;
    }
    if (port_ <= 0 || !http.widenBacklog()) {
        error = "cannot listen on " + host + ':' + std::to_string(state_.options.port);
        return false;
    }
    state_.base = state_.options.publicUrl.empty() ? listenUrl() : state_.options.publicUrl;
    return true;
}

bool LibraryServer::run()
{
    return http_->listen_after_bind();
}

void LibraryServer::stop()
{
    http_->stop();
}

bool LibraryServer::running() const
{
    return http_->is_running();
}

}  // namespace blockdock::server
