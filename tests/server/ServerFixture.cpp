#include "ServerFixture.h"

#include "SampleWriter.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::server::testing {
namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the trailing six X characters in place, which needs the writable buffer
    // that std::string::data() gives.
    std::string pattern = (fs::temp_directory_path() / "blockdock-server-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code error;
    // The error_code overload keeps the destructor from throwing, and a failed removal is ignored.
    fs::remove_all(path_, error);
}

void ServerFixture::SetUp()
{
    std::string error;
    // The sample is written before any test calls start(), so the server finds the libraries on
    // its first scan.
    ASSERT_TRUE(WriteSample(SampleOptions{data(), 0, 0, 0}, error)) << error;
}

void ServerFixture::TearDown()
{
    stop();
}

void ServerFixture::start(ServerOptions options)
{
    options.dataDir = data();
    // Port 0 lets the system choose a free port, so fixtures running in parallel do not collide.
    options.port = 0;
    options.threads = 8;
    options_ = options;
    server_ = std::make_unique<LibraryServer>(options);
    std::string error;
    ASSERT_TRUE(server_->open(error)) << error;
    // run() blocks, so it gets its own thread. The loop below polls every 2 ms for up to 5 seconds
    // until the server reports that it is running.
    thread_ = std::thread([this] { server_->run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(server_->running());
}

void ServerFixture::stop()
{
    // Returns at once when no server exists, so TearDown works after a failed start or an earlier
    // stop().
    if (!server_)
        return;
    // stop() comes before join, so that run() can return and the join can finish.
    server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}

void ServerFixture::restart()
{
    stop();
    // Reuses the saved options; start() picks a fresh port again, so port() may change.
    start(options_);
}

Reply ServerFixture::post(const std::string& pathAndQuery)
{
    httplib::Client client("127.0.0.1", port());
    const auto result = client.Post(pathAndQuery.c_str(), "", "application/x-www-form-urlencoded");
    // A failed connection gives a default Reply instead of throwing.
    return result ? Reply{result->status, result->body} : Reply{};
}

Reply ServerFixture::get(const std::string& path)
{
    httplib::Client client("127.0.0.1", port());
    const auto result = client.Get(path.c_str());
    return result ? Reply{result->status, result->body} : Reply{};
}

Reply ServerFixture::upload(const std::string& pathAndQuery, const std::string& fileName, const std::string& bytes)
{
    const UploadFrame frame = PanelUploadFrame(fileName);
    httplib::Client client("127.0.0.1", port());
    const auto result = client.Post(pathAndQuery.c_str(), frame.head + bytes + frame.tail, frame.contentType.c_str());
    return result ? Reply{result->status, result->body} : Reply{};
}

UploadFrame PanelUploadFrame(const std::string& fileName)
{
    // The boundary must not occur inside the uploaded bytes, or the body would be split in the
    // wrong place.
    const std::string boundary = "---------------------------7b4a6d158c9Qy2Udf6e";
    // An empty parent_dir field comes first, then the file part with fileName placed between
    // quotes as given.
    return {"--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"parent_dir\"\r\n\r\n" + "\r\n" + "--" + boundary + "\r\n" +
                "Content-Disposition: form-data; name=\"file\";filename=\"" + fileName + "\"\r\n" +
                "Content-Type: application/octet-stream\r\n\r\n",
            "\r\n--" + boundary + "--\r\n", "multipart/form-data; boundary=" + boundary};
}

long MemoryKb(int pid, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "VmRSS:   1234 kB" and the field "VmRSS", std::stol skips the spaces and stops at "
        // kB", giving 1234. The ':' check keeps "VmRSS" from matching a longer field name.
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    }
    // -1 when the field is absent or the file cannot be read.
    return -1;
}

std::string ServerBinary()
{
    return BLOCKDOCK_BINARY_DIR "/tools/server/blockdock-server";
}

ServerProcess::ServerProcess(const fs::path& dataDir, std::vector<std::string> extraArgs, const fs::path& errorLog)
{
    int out[2];
    // If the pipe fails, no process is started.
    if (pipe(out) != 0)
        return;
    std::vector<std::string> args = {ServerBinary(), "--data", dataDir.string(), "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    // In the child, stdout goes into the pipe and stderr optionally into the log. If execv
    // returns, it failed, and _exit(127) ends the child without running the parent's cleanup.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (!errorLog.empty())
            dup2(open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600), STDERR_FILENO);
        close(out[0]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent closes its copy of the write end, so read() sees end of file if the child exits
    // without printing.
    close(out[1]);
    // The first line names the address, the port included.
    std::string line;
    char c = 0;
    // Reads one byte at a time up to the first newline, blocking until the child prints it or
    // exits; nothing after that line is consumed.
    while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.starts_with(prefix))
        port_ = std::stoi(line.substr(prefix.size()));
}

ServerProcess::~ServerProcess()
{
    terminate(std::chrono::seconds(10));
}

int ServerProcess::terminate(std::chrono::milliseconds wait)
{
    if (pid_ <= 0)
        return -1;
    // Sends SIGTERM, polls every 20 ms until the wait ends, then falls back to SIGKILL and a
    // blocking wait, in which case the result is -1.
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    // The result is the exit code, or 128 plus the signal number. A process ended by SIGTERM (15)
    // gives 143.
    return ended == 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
        // test. The loop resends whatever a partial send left over.
        const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string ReadUntilClosed(int fd, std::chrono::milliseconds quiet)
{
    std::string reply;
    char buffer[4096];
    pollfd waiting{fd, POLLIN, 0};
    // Stops when no data arrives within the quiet time, or when the peer closes or recv fails, and
    // returns whatever arrived.
    while (poll(&waiting, 1, static_cast<int>(quiet.count())) > 0) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    return reply;
}

std::string PathOf(const std::string& url)
{
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    const int result = pclose(pipe);
    // status is set to -1 if the command did not exit normally, and is left untouched if popen
    // failed.
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Encode(const std::string& text)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only letters, digits and "-._~" pass through; every other byte, including each byte of a
        // UTF-8 character, becomes %XX. For example, " " becomes "%20" and "&" becomes "%26".
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
        }
    }
    return out;
}

}  // namespace blockdock::server::testing
