#pragma once

#include "LibraryServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace blockdock::server::testing {

inline constexpr const char* kToken1 = "sample-token-10001";
inline constexpr const char* kToken2 = "sample-token-10002";

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Reply {
    int status = 0;  // 0: no answer
    std::string body;
};

// The server on a free loopback port, over a fresh copy of the small sample data.
class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts a server over data() with these options; port 0 and the data folder are set here.
    void start(ServerOptions options = {});
    void stop();
    // Stops and starts again over the same data folder, as after a restart.
    void restart();

    // A bodiless form request, as the panel sends it: query in the URL.
    Reply post(const std::string& pathAndQuery);
    Reply get(const std::string& path);
    // A file upload whose body is byte for byte what the panel's WinHTTP back end sends.
    Reply upload(const std::string& pathAndQuery, const std::string& fileName, const std::string& bytes);

    [[nodiscard]] const std::filesystem::path& data() const { return data_.path(); }
    [[nodiscard]] const std::string& base() const { return server_->baseUrl(); }
    [[nodiscard]] int port() const { return server_->port(); }

private:
    TempDir data_;
    ServerOptions options_;
    std::unique_ptr<LibraryServer> server_;
    std::thread thread_;
};

// A file upload's multipart body, byte for byte as the panel's WinHTTP back end sends it: what
// goes before the file's bytes, what after, and the request's Content-Type.
struct UploadFrame {
    std::string head;
    std::string tail;
    std::string contentType;
};
[[nodiscard]] UploadFrame PanelUploadFrame(const std::string& fileName);

// The blockdock-server executable serving a data folder on a free loopback port.
class ServerProcess {
public:
    // Standard error goes to `errorLog` when one is given.
    explicit ServerProcess(const std::filesystem::path& dataDir, std::vector<std::string> extraArgs = {},
                           const std::filesystem::path& errorLog = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    [[nodiscard]] bool started() const { return port_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] int pid() const { return pid_; }
    // Sends SIGTERM and waits at most `wait` for the end. The exit status, or -1 when the
    // process was still running (it is then killed).
    int terminate(std::chrono::milliseconds wait);

private:
    int pid_ = -1;
    int port_ = 0;
};

// A memory figure of a process in kB from /proc/<pid>/status: "VmRSS" (resident now) or
// "VmHWM" (the peak); -1 when unknown.
[[nodiscard]] long MemoryKb(int pid, std::string_view field);

// The path of the server executable.
[[nodiscard]] std::string ServerBinary();

// Sends every byte; false once the server has closed or reset the connection.
bool SendAll(int fd, std::string_view bytes);
// What the server sends until it closes the connection, or until `quiet` passes without a byte.
[[nodiscard]] std::string ReadUntilClosed(int fd, std::chrono::milliseconds quiet = std::chrono::seconds(10));

// The path part of one of the server's own download addresses.
[[nodiscard]] std::string PathOf(const std::string& url);

// Runs a shell command; its standard output, and its exit status in `status`.
std::string RunCommand(const std::string& command, int* status = nullptr);

[[nodiscard]] std::string ReadFile(const std::filesystem::path& path);

// Percent-encoding of a query value, as the panel encodes names.
[[nodiscard]] std::string Encode(const std::string& text);

}  // namespace blockdock::server::testing
