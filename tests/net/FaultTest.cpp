// Servers that break off, reset or fall silent, through each back end and each kind of call,
// against a raw listener that misbehaves exactly where the case says. A broken reply is never a
// success, and a download that broke off never leaves its bytes behind.

#include "HttpBackend.h"
#include "HttpTransport.h"
#include "NetTestSupport.h"
#include "RawListener.h"
#include "Settings.h"
#include "Timeouts.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace blockdock::test {
namespace {

using namespace std::chrono_literals;
using End = RawListener::End;

enum class Call { Get, Post, Upload };

const char* CallName(Call call)
{
    return call == Call::Get ? "GET to file" : call == Call::Post ? "form POST" : "upload";
}

std::string Body()
{
    std::string body(5000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    return body;
}

std::string LengthHeaders(std::size_t length)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

const std::string kChunkedHeaders = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";

// The body in chunks of 2,000 bytes (hex 7d0), without the last chunk.
std::string ChunksWithoutEnd(const std::string& body)
{
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += 2000) {
        const std::string piece = body.substr(at, 2000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunks += size + piece + "\r\n";
    }
    return chunks;
}

class FaultTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { target_ = dir_.filePath(QStringLiteral("target.bin")); }

    // Runs one call of the back end under test against a listener that answers with `step`, as
    // the transport runs it (under this thread's call time limit, when one is set). True when the
    // call reported success.
    bool run(Call call, RawListener::Step step)
    {
        RawListener listener({std::move(step)});
        const CallDeadline deadline;
        const HttpBackend& backend = HttpBackendAt(GetParam());
        QString reply;
        switch (call) {
        case Call::Get:
            WriteAll(target_, "old content");
            return backend.getToFile(listener.url(QStringLiteral("/p.zip")), target_, {});
        case Call::Post:
            return backend.postForm(listener.url(QStringLiteral("/gallery/favorite")), QStringLiteral("a=1"), reply);
        case Call::Upload: {
            const QString file = dir_.filePath(QStringLiteral("up.dwg"));
            WriteAll(file, "DWG");
            return backend.uploadFile(listener.url(QStringLiteral("/gallery/dwg_collectu")), {}, file, reply, nullptr);
        }
        }
        return false;
    }

    // What a failed GET leaves: no file (back ends 0 and 1) or an empty one (back end 2).
    void expectNothingKept() const
    {
        if (GetParam() == 2) {
            EXPECT_EQ(QFileInfo(target_).size(), 0);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target_));
        }
    }

    // Every call fails against the step, and a GET keeps none of what arrived.
    void expectEveryCallFails(const RawListener::Step& step)
    {
        for (const Call call : {Call::Get, Call::Post, Call::Upload}) {
            SCOPED_TRACE(CallName(call));
            EXPECT_FALSE(run(call, step));
            if (call == Call::Get)
                expectNothingKept();
        }
    }

    QTemporaryDir dir_;
    QString target_;
};

struct Case {
    const char* name;
    std::string reply;
};

TEST_P(FaultTest, ReplyCutShortFails)
{
    const std::string body = Body();
    const std::string chunks = ChunksWithoutEnd(body);
    const std::string whole = kChunkedHeaders + chunks + "0\r\n\r\n";
    const Case cases[] = {
        {"in the headers", LengthHeaders(body.size()).substr(0, 20)},
        {"headers without their blank line",
         LengthHeaders(body.size()).substr(0, LengthHeaders(body.size()).size() - 2)},
        {"length 5000, no body", LengthHeaders(body.size())},
        {"length 5000, 2000 bytes", LengthHeaders(body.size()) + body.substr(0, 2000)},
        {"length 5000, one byte short", LengthHeaders(body.size()) + body.substr(0, 4999)},
        {"length 7, \"suc\"", LengthHeaders(7) + "suc"},
        {"chunked, no chunk", kChunkedHeaders},
        {"chunked, inside a size line", kChunkedHeaders + "7"},
        {"chunked, inside a chunk", kChunkedHeaders + chunks.substr(0, 1000)},
        {"chunked, between chunks", kChunkedHeaders + chunks.substr(0, 2008)},
        {"chunked, every chunk but no last one", kChunkedHeaders + chunks},
        {"chunked, last chunk without its line end", kChunkedHeaders + chunks + "0"},
        {"chunked, last chunk but no end of the trailer", kChunkedHeaders + chunks + "0\r\n"},
        {"chunked, chunk longer than announced", kChunkedHeaders + "3\r\nsuccess\r\n0\r\n\r\n"},
        {"chunked, size line not a number", kChunkedHeaders + "zz\r\nsuc\r\n0\r\n\r\n"},
    };
    // The same replies whole are taken, so the cuts are what the calls fail on.
    ASSERT_TRUE(run(Call::Get, RawListener::Send(whole)));
    EXPECT_EQ(ReadAll(target_), QByteArray::fromStdString(body));
    ASSERT_TRUE(run(Call::Get, RawListener::Send(LengthHeaders(body.size()) + body)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectEveryCallFails(RawListener::Send(c.reply));
    }
}

// Replies whose framing cannot be trusted: the body they deliver may be cut or padded.
TEST_P(FaultTest, ReplyWithUntrustworthyLengthFails)
{
    const std::string body = Body();
    const std::string tail = "Connection: close\r\n\r\n" + body;
    const Case cases[] = {
        {"two lengths, the short one first", "HTTP/1.1 200 OK\r\nContent-Length: 2000\r\nContent-Length: 5000\r\n" + tail},
        {"two lengths, the long one first", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nContent-Length: 2000\r\n" + tail},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n" + tail},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 2000abc\r\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectEveryCallFails(RawListener::Send(c.reply));
    }
}

TEST_P(FaultTest, ConnectionResetFails)
{
    const std::string body = Body();
    const Case cases[] = {
        {"before any reply", ""},
        {"in the headers", LengthHeaders(body.size()).substr(0, 30)},
        {"with length, mid-body", LengthHeaders(body.size()) + body.substr(0, 2000)},
        {"chunked, mid-body", kChunkedHeaders + ChunksWithoutEnd(body).substr(0, 3000)},
        {"without length, mid-body", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body.substr(0, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectEveryCallFails(RawListener::Send(c.reply, End::Reset));
    }
}

TEST_P(FaultTest, ConnectionClosedAfterTheRequestFails)
{
    expectEveryCallFails(RawListener::Send(""));
    expectEveryCallFails(RawListener::CloseAtOnce());
}

// A server that stops sending holds a call only as long as the call may wait: here a limit of
// half a second instead of the stall time-out, which would make this test take minutes.
TEST_P(FaultTest, SilentServerFailsWhenTheCallsTimeIsUp)
{
    const std::string body = Body();
    const Case cases[] = {
        {"silent", ""},
        {"silent after the headers", LengthHeaders(body.size())},
        {"silent after part of the body", LengthHeaders(body.size()) + body.substr(0, 2000)},
        {"silent inside the chunks", kChunkedHeaders + ChunksWithoutEnd(body)},
        {"silent after a body without length", "HTTP/1.1 200 OK\r\n\r\n" + body},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CallTimeLimit limit(500ms);
        const auto started = std::chrono::steady_clock::now();
        expectEveryCallFails(RawListener::Send(c.reply, End::Hold));
        // Three calls of half a second each, far from the stall time-out of one.
        EXPECT_LT(std::chrono::steady_clock::now() - started, kStallTimeout);
    }
}

// Without a limit a silent server holds a call for the stall time-out and no longer. The three
// back ends wait side by side, so the test takes one time-out, not three.
TEST(FaultStallTest, EachBackEndGivesUpOnASilentServerAfterTheStallTimeOut)
{
    const std::string headers = LengthHeaders(5000);
    std::vector<std::unique_ptr<RawListener>> listeners;
    for (int backend = 0; backend < 3; ++backend)
        listeners.push_back(std::make_unique<RawListener>(std::vector{RawListener::Send(headers, End::Hold)}));
    QTemporaryDir dir;
    bool results[3] = {true, true, true};
    std::chrono::steady_clock::duration took[3];
    std::vector<std::thread> calls;
    for (int backend = 0; backend < 3; ++backend) {
        calls.emplace_back([&, backend] {
            const auto started = std::chrono::steady_clock::now();
            results[backend] = HttpBackendAt(backend).getToFile(listeners[backend]->url(QStringLiteral("/p.zip")),
                                                                dir.filePath(QString::number(backend)), {});
            took[backend] = std::chrono::steady_clock::now() - started;
        });
    }
    for (std::thread& call : calls)
        call.join();
    for (int backend = 0; backend < 3; ++backend) {
        SCOPED_TRACE(backend);
        EXPECT_FALSE(results[backend]);
        EXPECT_GE(took[backend], kStallTimeout - 1s);
        EXPECT_LT(took[backend], kStallTimeout + 10s);
    }
}

// Whole replies in the less common chunked forms are taken as they are.
TEST_P(FaultTest, WholeChunkedRepliesInEveryFormAreTaken)
{
    const Case cases[] = {
        {"upper-case size, extension, trailer",
         kChunkedHeaders + "A;name=value\r\nsuccess-ok\r\n0\r\nX-Check: 1\r\n\r\n"},
        {"many small chunks", kChunkedHeaders + "3\r\nsuc\r\n4\r\ncess\r\n3\r\n-ok\r\n0\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(run(Call::Get, RawListener::Send(c.reply)));
        EXPECT_EQ(ReadAll(target_), "success-ok");
        RawListener listener({RawListener::Send(c.reply)});
        QString reply;
        EXPECT_TRUE(HttpBackendAt(GetParam()).postForm(listener.url(QStringLiteral("/f")), {}, reply));
        EXPECT_EQ(reply, QStringLiteral("success-ok"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, FaultTest, ::testing::Values(0, 1, 2), BackendName);

// Through the whole rotation: a cut download fails on every back end, no back end is
// remembered as the one that works, and nothing of the package stays.
TEST(FaultRotationTest, CutDownloadFailsAndChangesNoSetting)
{
    ForgetSettings();
    const std::string body = Body();
    RawListener listener({RawListener::Send(LengthHeaders(body.size()) + body.substr(0, 2000))});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("p.zip"));
    EXPECT_FALSE(HttpGetToFile(listener.url(QStringLiteral("/p.zip")), target, nullptr, 0));
    EXPECT_EQ(listener.connections(), 3);
    EXPECT_EQ(AppSettings().netUseInet(), -2);
    EXPECT_LE(QFileInfo(target).size(), 0);
}

// Before the window is shown a call may take 5 s in all, over every back end it tries.
TEST(FaultRotationTest, CallTimeLimitCoversTheWholeRotation)
{
    ForgetSettings();
    RawListener listener({RawListener::Send("", End::Hold)});
    const CallTimeLimit limit(1500ms);
    const auto started = std::chrono::steady_clock::now();
    QString reply;
    EXPECT_FALSE(HttpPostForm(listener.url(QStringLiteral("/oss/selpageinfo")), {}, reply));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 1400ms);
    // Well below three back ends of 1.5 s each, let alone three stall time-outs.
    EXPECT_LT(took, 4000ms);
}

} // namespace
} // namespace blockdock::test
