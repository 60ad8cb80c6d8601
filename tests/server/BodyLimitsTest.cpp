// The body limits under every framing a client may choose: the chunked-body scanner on its
// own, and the server executable answering a raw-socket client while its memory is watched.

#include "ChunkedBodyScanner.h"
#include "LoopbackPort.h"
#include "ServerFixture.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace blockdock::server::testing {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using State = ChunkedBodyScanner::State;

// Builds one chunk of the chunked transfer coding: the data's length in lower-case hex, CRLF, the
// data, CRLF. Chunk("hello") is "5\r\nhello\r\n" (10 bytes) and Chunk(" world") is "6\r\n
// world\r\n" (11 bytes). An empty string gives "0\r\n\r\n", which is also how the last chunk of a
// body looks.
std::string Chunk(const std::string& data)
{
    // 32 bytes hold any size_t in hex plus the CRLF and the terminating NUL.
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    // The char array decays to a pointer, so the std::string operator+ overloads build the result.
    return size + data + "\r\n";
}

TEST(ChunkedBodyScanner, FindsTheEndAndRefusesWhatNoReaderShouldSee)
{
    struct Case {
        const char* what;
        std::string bytes;
        // The most bytes the scanner may take in all, framing included, not just chunk data.
        std::size_t limit;
        State state;
        std::size_t taken;  // bytes that belong to the body
    };
    // 10 + 11 + 5 = 26 bytes: two data chunks and the last chunk with an empty trailer.
    const std::string whole = Chunk("hello") + Chunk(" world") + "0\r\n\r\n";
    // The scanner never takes a byte it refuses. "0x5" takes only the "0", and a bare LF stops it
    // after the "5". In the extension case, 13 + 7 + 8 + 2 = 30. In the overflow case, 7 hex F's
    // are 268435455, under the 1 << 30 limit, and the 8th digit would pass it, so the size is
    // refused before any integer overflows. With a limit of 16, three one-byte chunks (6 bytes
    // each) stop at byte 16, so framing counts against the limit. The last case shows the limit is
    // inclusive.
    const Case cases[] = {
        {"a whole body, the next request after it", whole + "GET / HTTP/1.1\r\n", 1000, State::Ended, whole.size()},
        {"an extension and spaces after the size", "5 ;name=\"v\"\r\nhello\r\n0;last\r\n\r\n", 1000, State::Ended, 30},
        {"upper-case digits and leading zeros", "000A\r\n0123456789\r\n0\r\n\r\n", 1000, State::Ended, 23},
        {"cut in the middle of a chunk", "a\r\n01234", 1000, State::Reading, 8},
        {"a size line ended by a bare LF", "5\nhello\r\n0\r\n\r\n", 1000, State::Malformed, 1},
        {"a chunk longer than its size", "2\r\nabc\r\n0\r\n\r\n", 1000, State::Malformed, 5},
        {"a size with a sign", "+5\r\nhello\r\n", 1000, State::Malformed, 0},
        {"a size in C notation", "0x5\r\nhello\r\n", 1000, State::Malformed, 1},
        {"a space inside the size", "1 0\r\n", 1000, State::Malformed, 2},
        {"a control character in the extension", "5;a\x01\r\n", 1000, State::Malformed, 3},
        {"a size line past any sane length", "1;" + std::string(2000, 'x'), 100000, State::Malformed, 1024},
        {"trailer fields", "0\r\nX-Check: 1\r\n\r\n", 1000, State::Malformed, 3},
        {"a size beyond the limit, refused before its data", "65\r\n", 100, State::TooLarge, 3},
        {"a size beyond every integer", "FFFFFFFFFFFFFFFFFFFFFFFFFFFF\r\n", 1u << 30, State::TooLarge, 7},
        {"framing that makes a small body too large", Chunk("a") + Chunk("b") + Chunk("c") + "0\r\n\r\n", 16, State::TooLarge, 16},
        {"exactly at the limit", whole, whole.size(), State::Ended, whole.size()},
    };
    // Each case runs twice, and both runs must agree. The scanner keeps its place between calls,
    // so the split points must not change what it takes or the state it ends in.
    for (const auto& c : cases) {
        ChunkedBodyScanner atOnce(c.limit);
        // scan returns how many of the given bytes belong to the body. It stops at the end of the
        // body or at the first byte it refuses.
        EXPECT_EQ(atOnce.scan(c.bytes), c.taken) << c.what;
        EXPECT_EQ(atOnce.state(), c.state) << c.what;
        // Byte by byte, as a reader taking one byte at a time hands them on.
        ChunkedBodyScanner byByte(c.limit);
        std::size_t taken = 0;
        for (const char byte : c.bytes) {
            const std::size_t n = byByte.scan(std::string_view(&byte, 1));
            taken += n;
            // A one-byte call that takes nothing means the scanner has stopped, either at the end
            // of the body or at a refused byte. Bytes after that, such as the next request in the
            // first case, must not be counted.
            if (n == 0)
                break;
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        EXPECT_EQ(byByte.state(), c.state) << c.what;
    }
}

// A request body sent as: `before`, then `megabytes` MiB of zeros (each MiB a chunk of its own
// when `chunked`), then `after`.
struct Body {
    // Sent before the zeros: a size line, a multipart head, or a whole small body.
    std::string before;
    std::size_t megabytes = 0;
    bool chunked = false;
    // Sent after the zeros, usually the last chunk "0\r\n\r\n".
    std::string after;
};

// What the raw client read back from one request.
struct Answer {
    std::string reply;
    bool closed = false;  // the server closed the connection after its reply
};

// Sends the header and as much of the body as the server takes before it answers, then reads
// the answer until the server closes the connection or falls silent.
Answer Send(int port, const std::string& head, const Body& body)
{
    // Opens a fresh loopback connection to the server under test.
    const int fd = blockdock::test::ConnectLoopback(port);
    // The views point into body and into the two local strings below. All of these outlive the
    // loop that sends them.
    std::vector<std::string_view> pieces;
    // Only these two buffers are allocated. Each MiB in pieces is a view of the same bytes, so a
    // 600 MiB body costs the client about 2 MiB.
    const std::string megabyte(1 << 20, '\0');
    // The same MiB framed as one chunk, with the size line "100000\r\n" in front.
    const std::string chunk = Chunk(megabyte);
    pieces.emplace_back(body.before);
    for (std::size_t i = 0; i < body.megabytes; ++i)
        pieces.emplace_back(body.chunked ? chunk : megabyte);
    pieces.emplace_back(body.after);
    // Each case gives its header without the blank line that ends it, and the blank line is added
    // here.
    bool sending = SendAll(fd, head + "\r\n\r\n");
    for (const auto piece : pieces) {
        // A zero-timeout poll before each piece. Any reply, hang-up or error ends the sending, so
        // the client stops pushing a body once the server has answered.
        pollfd answered{fd, POLLIN, 0};
        if (!sending || poll(&answered, 1, 0) != 0)
            break;
        // Once SendAll returns false, for example because the server closed the socket, no further
        // piece is sent.
        sending = SendAll(fd, piece);
    }
    Answer answer;
    char buffer[4096];
    pollfd waiting{fd, POLLIN, 0};
    // Each wait lasts up to 10 s. If the server stays silent that long, the loop ends with closed
    // left false and the test's closed check fails.
    while (poll(&waiting, 1, 10000) > 0) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // recv returning 0 (an orderly close) or an error both count as the server closing the
        // connection.
        if (got <= 0) {
            answer.closed = true;
            break;
        }
        answer.reply.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return answer;
}

TEST_F(ServerFixture, BodyLimitsHoldForEveryFramingAndMemoryReturnsAfterEach)
{
    // Runs the server executable on the fixture's data folder.
    ServerProcess server(data());
    ASSERT_TRUE(server.started());
    // An upload to the favourites route with a valid token and an empty favorites_id. Another test
    // shows that such an upload goes to the user's root folder.
    const std::string collect = std::string("POST /gallery/dwg_collectu?usertoken=") + kToken1 +
                                "&favorites_id=&force=0 HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n";
    const std::string partHead = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.dwg\"\r\n\r\n";
    // Closes the file part and the whole multipart body with boundary "b".
    const std::string partTail = "\r\n--b--\r\n";
    // A route that takes an ordinary form body rather than an upload.
    const std::string form = "POST /oss/selpageinfo HTTP/1.1\r\nHost: x\r\n";
    const std::string unknown = "POST /nothing HTTP/1.1\r\nHost: x\r\n";
    struct Case {
        const char* what;
        std::string head;
        Body body;
        const char* status;
    };
    // Statuses chosen by framing: a length together with chunked, chunked repeated, chunked under
    // HTTP/1.0, or chunked not last are 400; a coding before chunked is 501; a content coding is
    // 415; oversize bodies are 413. In the "beyond any limit" case, 300 MiB of unframed zeros
    // follow the size line, and the server must answer on that line alone. The small upload's file
    // part is 20 bytes, the size the store check at the end expects.
    const Case cases[] = {
        {"identity coding and a length, to an unknown path", unknown + "Transfer-Encoding: identity\r\nContent-Length: 209715200",
         {"", 200, false, ""}, "400"},
        {"chunked and a length", unknown + "Transfer-Encoding: chunked\r\nContent-Length: 100", {Chunk("x"), 0, false, "0\r\n\r\n"}, "400"},
        {"600 MiB chunked, to an unknown path", unknown + "Transfer-Encoding: chunked", {"", 600, true, "0\r\n\r\n"}, "413"},
        {"600 MiB chunked, to a form request", form + "Transfer-Encoding: chunked", {"", 600, true, "0\r\n\r\n"}, "413"},
        // The body would inflate to far more than it is; it is refused on its header alone.
        {"chunked with a content coding", unknown + "Transfer-Encoding: chunked\r\nContent-Encoding: gzip", {"", 16, true, "0\r\n\r\n"}, "415"},
        {"a length with a content coding", form + "Content-Encoding: gzip\r\nContent-Length: 20", {std::string(20, 'z'), 0, false, ""}, "415"},
        {"a coding before chunked", unknown + "Transfer-Encoding: gzip, chunked", {"", 1, true, "0\r\n\r\n"}, "501"},
        {"a coding after chunked", unknown + "Transfer-Encoding: chunked, gzip", {"", 1, true, "0\r\n\r\n"}, "400"},
        {"chunked twice, in two fields", unknown + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked", {"", 1, true, "0\r\n\r\n"}, "400"},
        {"chunked in HTTP/1.0", "POST /nothing HTTP/1.0\r\nTransfer-Encoding: chunked", {"", 1, true, "0\r\n\r\n"}, "400"},
        {"a chunk size beyond any limit", form + "Transfer-Encoding: chunked", {"FFFFFFFFFFFFFFFFFFFFFFFF\r\n", 300, false, ""}, "413"},
        {"a chunk size that is not one", form + "Transfer-Encoding: chunked", {"zz\r\n", 1, false, ""}, "400"},
        {"300 MiB chunked upload with a good token", collect + "Transfer-Encoding: chunked", {Chunk(partHead), 300, true, Chunk(partTail) + "0\r\n\r\n"}, "413"},
        {"a chunked form request within the limit", form + "Connection: close\r\nTransfer-Encoding: chunked", {Chunk("a=1"), 0, false, "0\r\n\r\n"}, "200"},
        {"a small chunked upload", collect + "Connection: close\r\nTransfer-Encoding: chunked",
         {Chunk(partHead + "AC1018 small drawing" + partTail), 0, false, "0\r\n\r\n"}, "200"},
    };
    // Warm up: the first requests allocate what every later one reuses.
    Send(server.port(), form + "Connection: close\r\nContent-Length: 0", {});
    // Resident memory in kB, taken after the warm-up so that one-time allocations are not counted
    // against the cases.
    const long idle = MemoryKb(server.pid(), "VmRSS");
    ASSERT_GT(idle, 0);
    for (const auto& c : cases) {
        const Answer answer = Send(server.port(), c.head, c.body);
        // Only the status prefix is checked. The first 40 bytes of the reply go into the failure
        // message.
        EXPECT_TRUE(answer.reply.starts_with(std::string("HTTP/1.1 ") + c.status)) << c.what << ": " << answer.reply.substr(0, 40);
        // Every case must end with the server closing the connection. The two 200 cases ask for
        // that with Connection: close.
        EXPECT_TRUE(answer.closed) << c.what;
        // After each case, even the 600 MiB ones, resident memory stays within 16 MiB of idle. The
        // server must discard or stream the bodies rather than hold them.
        EXPECT_LT(MemoryKb(server.pid(), "VmRSS") - idle, 16 * 1024) << c.what << ": kB more than idle";
    }
    // VmHWM is the peak resident size over the whole run, so a body buffered briefly and then
    // freed still shows up here.
    EXPECT_LT(MemoryKb(server.pid(), "VmHWM") - idle, 32 * 1024) << "kB more than idle at the peak";
    // The refused upload left nothing behind; the small one arrived whole.
    std::error_code error;
    // With the error_code overload, a missing folder does not throw. is_empty then yields false,
    // and the check fails.
    EXPECT_TRUE(fs::is_empty(data() / "tmp", error));
    std::vector<std::uintmax_t> stored;
    for (const auto& entry : fs::directory_iterator(data() / "store", error))
        stored.push_back(entry.file_size());
    // Exactly one stored file, of 20 bytes: the small upload. The refused 300 MiB upload left
    // nothing.
    EXPECT_EQ(stored, std::vector<std::uintmax_t>{20});
}

}  // namespace
}  // namespace blockdock::server::testing
