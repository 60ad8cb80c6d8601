// The connection layer under slow and hostile clients: deadlines for headers and bodies, the
// cap per address, kept-alive and pipelined requests, stopping in the middle of a request;
// and the server executable under large refused uploads and a SIGTERM during an upload.

#include "HttpServer.h"
#include "LoopbackPort.h"
#include "ServerFixture.h"

#include <pugixml.hpp>

#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True when the server closes the connection within a few seconds without sending anything.
bool ClosedByServer(int fd)
{
    // The result is true only when data or a hang-up arrives within 5 s and recv then returns 0 or
    // an error. A byte sent by the server, or a timeout, gives false.
    pollfd waiting{fd, POLLIN, 0};
    char byte = 0;
    return poll(&waiting, 1, 5000) == 1 && recv(fd, &byte, 1, 0) <= 0;
}

// A socket that stays open until the end of the test.
struct Socket {
    // Connects at construction. The destructor closes the fd only when it is valid.
    explicit Socket(int port) : fd(blockdock::test::ConnectLoopback(port)) {}
    ~Socket()
    {
        if (fd >= 0)
            close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd;
};

// Sends a piece every 20 ms until destroyed or until the server ends the connection.
class Trickle {
public:
    // done_ is declared before thread_, so it is already initialised when the thread starts inside
    // this initialiser list.
    Trickle(int fd, std::string piece)
        : thread_([this, fd, piece = std::move(piece)] {
              // The loop stops either when the destructor sets done_ or when a send fails because
              // the server has closed the connection.
              while (!done_ && SendAll(fd, piece))
                  std::this_thread::sleep_for(20ms);
          })
    {
    }
    ~Trickle()
    {
        // Joining waits at most one 20 ms sleep plus any send in progress.
        done_ = true;
        thread_.join();
    }
    Trickle(const Trickle&) = delete;
    Trickle& operator=(const Trickle&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The connection layer alone, with short limits, serving three routes on its own thread.
class ConnectionLayer : public ::testing::Test {
protected:
    // Three routes: /hi answers a GET, /echo returns a buffered body, and /up streams its body
    // through a reader that only counts bytes.
    void SetUp() override
    {
        http_.Get("/hi", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
        http_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
        http_.Post("/up", [](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& reader) {
            std::size_t size = 0;
            // The reader returns false when the body cannot be read whole. The handler then
            // answers 400 itself, not the connection layer.
            if (!reader([&](const char*, std::size_t length) { return (size += length) > 0; })) {
                res.status = 400;
                return;
            }
            res.set_content(std::to_string(size), "text/plain");
        });
        // The limits are short so deadlines pass within a test. Because /up is an upload path, the
        // 1024-byte form limit does not apply to it. At most 4 connections are allowed per
        // address.
        ConnectionLimits limits;
        limits.headerTime = 300ms;
        limits.bodyFloor = 300ms;
        limits.lingerIdle = 200ms;
        limits.maxHeaderBytes = 4096;
        limits.maxFormBody = 1024;
        limits.uploadPaths = {"/up"};
        limits.perAddress = 4;
        http_.setLimits(limits);
        http_.setThreads(2);
        std::string error;
        // Port 0 lets the system pick a free port, and bind returns that port. A value of 0 or
        // less means failure, with the reason in error.
        port_ = http_.bind("127.0.0.1", 0, error);
        ASSERT_GT(port_, 0) << error;
        // serve blocks until stop is called, so it runs on its own thread.
        serving_ = std::async(std::launch::async, [this] { return http_.serve(); });
    }

    void TearDown() override
    {
        http_.stop();
        // If SetUp stopped at the failed bind check, the future was never set and there is nothing
        // to wait for.
        if (serving_.valid())
            serving_.wait();
    }

    // Sends the bytes on a fresh connection and reads until the server closes it.
    std::string exchange(const std::string& request)
    {
        Socket socket(port_);
        EXPECT_TRUE(SendAll(socket.fd, request));
        // Reads until the server closes. Every request sent this way must therefore end with the
        // server closing the connection.
        return ReadUntilClosed(socket.fd);
    }

    HttpServer http_;
    int port_ = 0;
    std::future<bool> serving_;
};

TEST_F(ConnectionLayer, RequestsThatDoNotArriveWholeAreAnsweredAndClosed)
{
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    // An unfinished header or form body gets 408 once its deadline passes. A short upload gets 400
    // from the /up handler, because its reader fails. The 5000-byte header exceeds 4096 and gets
    // 431. The 5000-byte announced form body exceeds 1024 and is refused with 413 before any body
    // is sent.
    const Case cases[] = {
        {"a header that never ends", "GET /hi HTTP/1.1\r\nHost: x\r\n", "HTTP/1.1 408"},
        {"a form body shorter than announced", "POST /echo HTTP/1.1\r\nContent-Length: 100\r\n\r\nshort", "HTTP/1.1 408"},
        {"an upload shorter than announced", "POST /up HTTP/1.1\r\nContent-Length: 100000\r\n\r\nshort", "HTTP/1.1 400"},
        {"a header too large", "GET /hi HTTP/1.1\r\nX-Padding: " + std::string(5000, 'a'), "HTTP/1.1 431"},
        {"a form body too large", "POST /echo HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", "HTTP/1.1 413"},
        {"a bad length", "POST /echo HTTP/1.1\r\nContent-Length: 12x\r\n\r\n", "HTTP/1.1 400"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(exchange(c.request).starts_with(c.status)) << c.what;
}

TEST_F(ConnectionLayer, KeptAliveAndPipelinedRequestsAreAnsweredInOrder)
{
    // The chunked body holds what looks like a request: it must stay body.
    const std::string reply = exchange(
        "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
        "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
        "7\r\nGET /hi\r\nf\r\n HTTP/1.1\r\n\r\n<<\r\n0\r\n\r\n"
        "\r\nGET /hi HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    // Each reply body is found just after the blank line that ends its header. The four positions
    // must rise in request order.
    const auto hello = reply.find("\r\n\r\nhello");
    const auto echoed = reply.find("\r\n\r\nGET /hi HTTP/1.1\r\n\r\n<<");
    const auto hi = reply.find("\r\n\r\nhi");
    const auto three = reply.find("\r\n\r\n3");
    ASSERT_NE(hello, std::string::npos) << reply;
    EXPECT_LT(hello, echoed);
    EXPECT_LT(echoed, hi);
    EXPECT_LT(hi, three);
    // Counts "HTTP/1.1 " with its space. The echoed body contains "HTTP/1.1" only before a CRLF,
    // so it adds nothing to the count of 4 replies.
    std::size_t replies = 0;
    for (auto at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1))
        ++replies;
    EXPECT_EQ(replies, 4u) << reply;
}

TEST_F(ConnectionLayer, AtTheCapTheOldestWaitingConnectionOfTheAddressGivesWay)
{
    std::vector<std::unique_ptr<Socket>> waiting;
    // Fills the cap of 4 for this address with connections whose header never ends.
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(std::make_unique<Socket>(port_));
        ASSERT_TRUE(SendAll(waiting.back()->fd, "GET /hi HTTP/1.1\r\n"));
    }
    // A fifth connection from the same address is still served in full.
    EXPECT_NE(exchange("GET /hi HTTP/1.1\r\nConnection: close\r\n\r\n").find("\r\n\r\nhi"), std::string::npos);
    // To make room, the oldest waiting connection is closed without a reply.
    EXPECT_TRUE(ClosedByServer(waiting[0]->fd));
    pollfd rest{waiting[3]->fd, POLLIN, 0};
    // A zero-timeout poll returning 0 means nothing arrived and no hang-up happened on the newest
    // connection.
    EXPECT_EQ(poll(&rest, 1, 0), 0) << "the newest waiting connection stays";
}

TEST_F(ConnectionLayer, StopEndsRequestsThatTrickle)
{
    Socket upload(port_);
    Socket header(port_);
    // One byte every 20 ms would take about 20000 s to fill this 1000000-byte body.
    ASSERT_TRUE(SendAll(upload.fd, "POST /up HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n"));
    ASSERT_TRUE(SendAll(header.fd, "GET /hi HTTP/1.1\r\n"));
    const Trickle trickle(upload.fd, "x");
    // Gives both connections time to reach the server before stop.
    std::this_thread::sleep_for(100ms);
    http_.stop();
    // The client would trickle for hours; the server stops within its second of grace.
    EXPECT_EQ(serving_.wait_for(10s), std::future_status::ready);
    // The connection with the unfinished header is closed without an answer.
    EXPECT_TRUE(ClosedByServer(header.fd));
}

// 300 clients that never finish their header, against a server with 8 request threads.
TEST_F(ServerFixture, SlowClientsDoNotHoldUpOrdinaryRequests)
{
    start();
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<Socket>(port()));
        ASSERT_TRUE(SendAll(slow.back()->fd, "POST /oss/selpageinfo HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    httplib::Client client("127.0.0.1", port());
    // A reply stalled behind the slow clients fails the round after 3 s.
    client.set_read_timeout(3s);
    for (int round = 0; round < 3; ++round) {
        const auto reply = client.Post("/oss/selpageinfo", "", "text/plain");
        ASSERT_TRUE(reply) << "round " << round;
        EXPECT_NE(reply->body.find("<name>客厅家具</name>"), std::string::npos);
        // Every slow client sends another header line each round, so its header is still
        // unfinished but not idle. Failed sends are ignored because the server may already have
        // dropped some of these clients.
        for (auto& socket : slow)
            SendAll(socket->fd, "X-Slow: 1\r\n");
    }
}

// Writes a multipart upload of `size` zero bytes as a plain client does, without waiting for
// an answer, and returns what the server answered.
std::string UploadZeros(int port, const std::string& target, const std::string& fileName, std::size_t size)
{
    const std::string boundary = "zzzzBlockdockBoundary";
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"parent_dir\"\r\n\r\n\r\n--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
                             "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    Socket socket(port);
    // The header and the start of the body go out together, as they do from most clients.
    const std::string zeros(1 << 20, '\0');
    // The Content-Length covers head, size zeros and tail. The first MiB of zeros goes out with
    // the header. For a size of exactly 1 MiB, the loop below sends nothing more.
    SendAll(socket.fd, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                           "\r\nContent-Length: " + std::to_string(head.size() + size + tail.size()) + "\r\n\r\n" + head + zeros);
    for (std::size_t sent = zeros.size(); sent < size; sent += zeros.size()) {
        // The last piece is cut to what remains, size - sent. The loop stops as soon as the server
        // no longer takes bytes.
        if (!SendAll(socket.fd, std::string_view(zeros).substr(0, std::min(zeros.size(), size - sent))))
            break;
    }
    // The tail is still attempted after a failed send, and its result is ignored.
    SendAll(socket.fd, tail);
    return ReadUntilClosed(socket.fd);
}

TEST_F(ServerFixture, RefusedLargeUploadsAreNotReadIntoMemory)
{
    ServerProcess server(data());
    ASSERT_TRUE(server.started());
    // Warm up: the first requests allocate what every later one reuses.
    EXPECT_EQ(UploadZeros(server.port(), "/gallery/dwg_collectu?usertoken=wrong-token&favorites_id=1&force=0", "a.dwg", 1 << 20).substr(0, 12),
              "HTTP/1.1 403");
    // The peak after the warm-up is the baseline for the check at the end.
    const long idle = MemoryKb(server.pid(), "VmHWM");
    ASSERT_GT(idle, 0);

    // 200 MiB per upload, with four uploads running at once.
    constexpr std::size_t kSize = 200u << 20;
    std::vector<std::future<std::string>> replies;
    for (const char* token : {"wrong-token", ""}) {
        // The token is captured by value. The loop's literals are static, so the pointer stays
        // valid on the other thread.
        replies.push_back(std::async(std::launch::async, [&, token] {
            return UploadZeros(server.port(), std::string("/gallery/dwg_collectu?usertoken=") + token + "&favorites_id=1&force=0", "a.dwg", kSize);
        }));
    }
    for (int i = 0; i < 2; ++i) {
        // Nobody announced these packages.
        replies.push_back(std::async(std::launch::async, [&] { return UploadZeros(server.port(), "/gallery/lfupload", "10001.zip", kSize); }));
    }
    // The replies come in push order: the two bad-token uploads (403), then the two unannounced
    // packages (200). Each body must be "error".
    for (std::size_t i = 0; i < replies.size(); ++i) {
        const std::string reply = replies[i].get();
        EXPECT_TRUE(reply.starts_with(i < 2 ? "HTTP/1.1 403" : "HTTP/1.1 200")) << reply.substr(0, 40);
        EXPECT_TRUE(reply.ends_with("\r\n\r\nerror")) << reply.substr(0, 40);
    }
    // About 800 MiB were sent in all, but the server's peak rose by less than 20 MiB.
    EXPECT_LT(MemoryKb(server.pid(), "VmHWM") - idle, 20 * 1024) << "kB more than idle";
}

TEST_F(ServerFixture, SigtermDuringATrickledUploadStopsAndLeavesNoHalfWrittenBlock)
{
    std::string folder;
    {
        // The inner scope destroys this process before the second one starts on the same data
        // folder.
        ServerProcess server(data());
        ASSERT_TRUE(server.started());
        httplib::Client client("127.0.0.1", server.port());
        const auto created = client.Post(std::string("/gallery/favorite?type=client&usertoken=") + kToken1 + "&operate=add&favorites=" + Encode("收藏夹1"),
                                         "", "text/plain");
        ASSERT_TRUE(created);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(created->body.c_str()));
        // The add reply lists the user's folders, and the new folder's id is read from it.
        folder = doc.child("root").child("favorites").attribute("favorites_id").value();

        Socket upload(server.port());
        const std::string head = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"slow.dwg\"\r\n\r\n";
        // Announces 100000 bytes but sends only the file part's head. The trickle below then sends
        // the rest slowly.
        ASSERT_TRUE(SendAll(upload.fd, std::string("POST /gallery/dwg_collectu?usertoken=") + kToken1 + "&favorites_id=" + folder +
                                           "&force=0 HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\nContent-Length: 100000\r\n\r\n" + head));
        Socket header(server.port());
        // A second connection whose header never ends, open at the same time.
        ASSERT_TRUE(SendAll(header.fd, "POST /oss/selpageinfo HTTP/1.1\r\n"));
        const Trickle trickle(upload.fd, "AC1018");
        std::this_thread::sleep_for(300ms);
        // Before, the server went on as long as the client trickled.
        EXPECT_EQ(server.terminate(10s), 0);
    }
    // After the restart, the folder must hold no block, and the store and tmp folders must hold no
    // partial file.
    ServerProcess again(data());
    ASSERT_TRUE(again.started());
    httplib::Client client("127.0.0.1", again.port());
    const auto blocks = client.Post(std::string("/gallery/favorite_dwgs?type=client&usertoken=") + kToken1 + "&favorites_id=" + folder, "", "text/plain");
    ASSERT_TRUE(blocks);
    EXPECT_EQ(blocks->body.find("<dwg"), std::string::npos) << blocks->body;
    std::error_code error;
    // is_empty with an error code is false for a missing folder, so a store folder that never
    // existed is checked separately.
    EXPECT_TRUE(fs::is_empty(data() / "store", error) || !fs::exists(data() / "store"));
    EXPECT_TRUE(fs::is_empty(data() / "tmp", error));
}

}  // namespace
}  // namespace blockdock::server::testing
