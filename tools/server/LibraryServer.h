#pragma once

#include "ServerOptions.h"
#include "ServerState.h"

#include <memory>
#include <string>
#include <vector>

namespace blockdock::server {

class HttpServer;

// The library server: loads the data folder, binds its address and answers requests.
class LibraryServer {
public:
    explicit LibraryServer(ServerOptions options);
    ~LibraryServer();
    LibraryServer(const LibraryServer&) = delete;
    LibraryServer& operator=(const LibraryServer&) = delete;

    // Loads the data folder (building stale packages) and binds the address.
    [[nodiscard]] bool open(std::string& error);
    // Serves until stop() is called from another thread. Returns once the requests in flight
    // have been answered or cut off, at most a second after stop(). False when serving failed.
    bool run();
    // Safe from any thread and at any time, also before run().
    void stop();
    [[nodiscard]] bool running() const;

    [[nodiscard]] int port() const { return port_; }
    // "http://HOST:PORT", the address actually bound.
    [[nodiscard]] std::string listenUrl() const { return "http://" + state_.options.host + ':' + std::to_string(port_); }
    [[nodiscard]] const std::string& baseUrl() const { return state_.base; }
    // Things in the data folder that were left out, one line each.
    [[nodiscard]] const std::vector<std::string>& warnings() const { return warnings_; }

private:
    [[nodiscard]] bool loadUsers(std::string& error);

    ServerState state_;
    std::unique_ptr<HttpServer> http_;
    std::vector<std::string> warnings_;
    int port_ = 0;
};

}  // namespace blockdock::server
