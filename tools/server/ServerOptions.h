#pragma once

#include "FavouritesDb.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace blockdock::server {

struct ServerOptions {
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 47615;  // 0 picks a free port
    std::string publicUrl;  // start of every download address; empty: "http://HOST:PORT"
    std::vector<UserAccount> users;  // added to the users file of the data folder
    std::chrono::milliseconds migrationDelay{0};
    std::string searchNom = "1";
    std::size_t searchLimit = 500;
    unsigned threads = 256;  // requests handled at the same moment
    unsigned connectionsPerAddress = 1024;  // 0: no cap
    bool log = false;
};

struct SampleOptions {
    std::filesystem::path dir;
    // All zero: the small hand-made sample. Otherwise the generated tree of that shape.
    int libraries = 0;
    int categories = 0;
    int blocks = 0;
};

struct CommandLine {
    enum class Mode { Serve, MakeSample, Help };
    Mode mode = Mode::Help;
    ServerOptions server;
    SampleOptions sample;
    std::string error;  // not empty: the arguments were refused
};

[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& args);
[[nodiscard]] std::string UsageText();

}  // namespace blockdock::server
