// The deployment behind nginx that docs/server.md describes, run from the configuration in that
// document: nginx serves the downloads from the data folder and passes the API to the server.

#include "LoopbackPort.h"
#include "ServerFixture.h"

#include <pugixml.hpp>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;

// Searching resumes after the inserted text, so a replacement that contains from is not replaced
// again.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The nginx block of docs/server.md, pointed at this data folder and these ports.
std::string DocumentedConfig(const fs::path& data, int nginxPort, int serverPort)
{
    const std::string doc = ReadFile(fs::path(BLOCKDOCK_SOURCE_DIR) / "docs" / "server.md");
    // Takes the first fenced nginx block. 9 is the length of the opening fence with its newline.
    const auto start = doc.find("```nginx\n");
    const auto end = doc.find("```", start + 9);
    // With no block, the empty result fails the test's check on the config.
    if (start == std::string::npos || end == std::string::npos)
        return {};
    std::string block = doc.substr(start + 9, end - start - 9);
    // Rewrites the documented data folder, listen line and server address to this test's folder
    // and ports.
    block = Replaced(block, "/srv/blockdock", data.string());
    block = Replaced(block, "listen 80;", "listen 127.0.0.1:" + std::to_string(nginxPort) + ";");
    return Replaced(block, "127.0.0.1:47615", "127.0.0.1:" + std::to_string(serverPort));
}

// nginx in the foreground, everything it writes in its own folder.
class Nginx {
public:
    Nginx(const std::string& httpBlock, int port)
    {
        const std::string dir = dir_.path().string();
        fs::create_directories(dir_.path() / "tmp");
        // The main configuration keeps nginx in the foreground as a single process, keeps its pid,
        // error log and temporary files in its own folder, and wraps the documented block inside
        // http.
        std::ofstream(dir_.path() / "nginx.conf") << "daemon off;\nmaster_process off;\npid " << dir << "/nginx.pid;\nerror_log " << dir
                                                  << "/error.log;\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
                                                  << "  client_body_temp_path " << dir << "/tmp/body;\n  proxy_temp_path " << dir
                                                  << "/tmp/proxy;\n  fastcgi_temp_path " << dir << "/tmp/fastcgi;\n  uwsgi_temp_path " << dir
                                                  << "/tmp/uwsgi;\n  scgi_temp_path " << dir << "/tmp/scgi;\n"
                                                  << "  default_type application/octet-stream;\n"
                                                  << httpBlock << "}\n";
        // The child replaces itself with nginx. If exec fails, _exit with 127 ends the child
        // without running the parent's exit handlers.
        pid_ = fork();
        if (pid_ == 0) {
            const std::string config = dir + "/nginx.conf";
            execlp("nginx", "nginx", "-p", dir.c_str(), "-c", config.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // If nginx is not listening on the port, pid_ becomes -1 and running() reports false.
        if (pid_ > 0 && !blockdock::test::WaitUntilListening(port, pid_))
            pid_ = -1;
    }
    ~Nginx()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Nginx(const Nginx&) = delete;
    Nginx& operator=(const Nginx&) = delete;

    [[nodiscard]] bool running() const { return pid_ > 0; }
    [[nodiscard]] std::string errors() const { return ReadFile(dir_.path() / "error.log"); }

private:
    TempDir dir_;
    int pid_ = -1;
};

TEST_F(ServerFixture, BehindNginxDownloadsComeFromTheFolderAndTheApiFromTheServer)
{
    const int nginxPort = blockdock::test::FreeLoopbackPort();
    const std::string publicUrl = "http://127.0.0.1:" + std::to_string(nginxPort);
    const fs::path log = data() / "server.log";
    // The server is given nginx's address as its public URL, so the addresses it hands out lead
    // through nginx. It writes its log to log.
    ServerProcess server(data(), {"--public-url", publicUrl, "--connections-per-address", "0", "--log"}, log);
    ASSERT_TRUE(server.started());
    const std::string config = DocumentedConfig(data(), nginxPort, server.port());
    ASSERT_NE(config, "") << "docs/server.md holds no nginx block";
    Nginx nginx(config, nginxPort);
    ASSERT_TRUE(nginx.running()) << nginx.errors();
    httplib::Client client("127.0.0.1", nginxPort);

    // A package download: the catalogue comes from the server, the package from the folder.
    const auto catalogue = client.Post("/oss/selpageinfo", "", "text/plain");
    ASSERT_TRUE(catalogue);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(catalogue->body.c_str())) << catalogue->body;
    const auto item = doc.child("root").child("type").child("item");
    const std::string url = item.child_value("url");
    // The package address uses the public URL, so fetching its path from nginx reaches the data
    // folder.
    ASSERT_TRUE(url.starts_with(publicUrl + "/packages/")) << url;
    const auto package = client.Get(PathOf(url).c_str());  // the client escapes the UTF-8 path
    ASSERT_TRUE(package);
    EXPECT_EQ(package->status, 200);
    // The catalogue's size must match the bytes nginx sends, and those bytes must equal the cached
    // package zip.
    EXPECT_EQ(std::to_string(package->body.size()), item.child_value("size"));
    EXPECT_EQ(package->body, ReadFile(data() / "cache" / "packages" / (std::string(item.child_value("name")) + ".zip")));
    EXPECT_TRUE(package->has_header("ETag")) << "served by nginx itself";

    // Favourites: a folder, an upload through the proxy, the list, and the block's file.
    const std::string token = kToken1;
    // Creates the favourites folder 收藏夹1 for the first test token.
    ASSERT_TRUE(client.Post("/gallery/favorite?type=client&usertoken=" + token + "&operate=add&favorites=" + Encode("收藏夹1"), "", "text/plain"));
    const std::string block = ReadFile(data() / "libraries" / "卧室" / "床" / "双人床1500.dwg");
    // The multipart form carries an empty parent_dir field and the block's bytes under its file
    // name.
    httplib::MultipartFormDataItems form = {{"parent_dir", "", "", ""}, {"file", block, "双人床1500.dwg", "application/octet-stream"}};
    const auto collected = client.Post(("/gallery/dwg_collectu?usertoken=" + token + "&favorites_id=1&force=0").c_str(), form);
    ASSERT_TRUE(collected);
    // A body of "1" is the reply the upload must give.
    EXPECT_EQ(collected->body, "1");
    const auto list = client.Post("/gallery/get_u_collect?type=client&usertoken=" + token + "&kind=dwg", "", "text/plain");
    ASSERT_TRUE(list);
    ASSERT_TRUE(doc.load_string(list->body.c_str())) << list->body;
    EXPECT_STREQ(doc.child("root").child("favorites").attribute("favorites_name").value(), "收藏夹1");
    EXPECT_FALSE(list->has_header("ETag")) << "answered by the server";
    const auto blocks = client.Post("/gallery/favorite_dwgs?type=client&usertoken=" + token + "&favorites_id=1", "", "text/plain");
    ASSERT_TRUE(blocks);
    ASSERT_TRUE(doc.load_string(blocks->body.c_str())) << blocks->body;
    // The favourite's file address also uses the public URL, under /fav/.
    const std::string dwgUrl = doc.child("root").child("dwg").attribute("dwg_url").value();
    ASSERT_TRUE(dwgUrl.starts_with(publicUrl + "/fav/")) << dwgUrl;
    const auto file = client.Get(PathOf(dwgUrl).c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->body, block);

    // The server learns the client's own address, here another loopback address than nginx's.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The same struct is reused as the destination: nginx's port on the usual loopback address.
    address.sin_port = htons(static_cast<std::uint16_t>(nginxPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(SendAll(fd, "POST /gallery/get_u_f?usertoken=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    // The reply must hold the folder name, so the request passed through nginx to the server.
    EXPECT_NE(ReadUntilClosed(fd).find("收藏夹1"), std::string::npos);
    close(fd);
    // The server logs a request after its reply has gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadFile(log).find("127.0.0.2 POST /gallery/get_u_f?") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(ReadFile(log).find("127.0.0.2 POST /gallery/get_u_f?"), std::string::npos) << ReadFile(log);

    // The data folder's other files stay private.
    for (const char* path : {"/ads/ads.xml", "/files/%E5%8D%A7%E5%AE%A4/library.ini", "/packages/%E5%8D%A7%E5%AE%A4.stamp",
                             "/fav/users.txt", "/files/../users.txt", "/favourites.sqlite", "/users.txt"}) {
        const auto reply = client.Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }
}

}  // namespace
}  // namespace blockdock::server::testing
