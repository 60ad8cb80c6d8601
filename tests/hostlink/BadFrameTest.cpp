/*
 * Feeds a host-link window malformed byte streams on one connection while a second connection
 * stays open. Each case must make the window close only the offending connection and go on
 * delivering frames from the other. The offender first sends one valid post, so the recorded list
 * also shows that frames before the bad bytes still arrive, and in order.
 */
#include "TestSupport.h"

#include "hostlink/Frame.h"
#include "hostlink/WindowSocket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

using namespace blockdock;
using namespace blockdock::hostlink;
using namespace blockdock::test;

namespace {

// A little-endian 32-bit length: 21 (0x15) gives the bytes 0x15, 0, 0, 0.
QByteArray header(std::uint32_t size)
{
    QByteArray out(4, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    return out;
}

void writeAll(int fd, const QByteArray& bytes)
{
    // MSG_NOSIGNAL makes a write to a closed window return an error instead of raising SIGPIPE.
    ASSERT_EQ(::send(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL), bytes.size());
}

// True once the window has closed its end: the next read gives end of stream or a reset.
bool closedByWindow(int fd)
{
    pollfd p{fd, POLLIN, 0};
    // If nothing happens before Patience runs out, the connection is still open, and the result is
    // false.
    if (::poll(&p, 1, int(std::chrono::milliseconds(Patience).count())) != 1)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, 0) <= 0;
}

struct BadFrameCase {
    const char* name;
    QByteArray bytes;
    // The short cases need this, since a cut frame is known only once the stream ends.
    bool endStream; // the sender stops writing after the bytes
};

class BadFrame : public ::testing::TestWithParam<BadFrameCase> {};

TEST_P(BadFrame, ClosesOnlyThatConnection)
{
    RuntimeFolder folder;
    Recorder recorder;
    auto window = HostLinkWindow::open(folder.path(), recorder.handlers());
    ASSERT_TRUE(window);
    UniqueFd bystander = ConnectToWindow(folder.path(), window->handle());
    UniqueFd offender = ConnectToWindow(folder.path(), window->handle());
    ASSERT_TRUE(bystander && offender);

    writeAll(offender.get(), EncodeFrame(PostFrame{Message{UM_HOST_REQUEST, 1, 9}}));
    writeAll(offender.get(), GetParam().bytes);
    if (GetParam().endStream)
        ::shutdown(offender.get(), SHUT_WR);
    EXPECT_TRUE(closedByWindow(offender.get()));

    writeAll(bystander.get(), EncodeFrame(PostFrame{Message{UM_HOST_REQUEST, 2, 9}}));
    // The offender's valid post comes first and the bystander's second.
    EXPECT_EQ(recorder.waitFor(2), (std::vector<std::string>{"post 1128 1 9", "post 1128 2 9"}));
}

// The body of a default post, with its 4-byte length removed, is used to build posts whose length
// is off by one or cut short.
const QByteArray PostBody = EncodeFrame(PostFrame{}).mid(4);

// ResultSentToAWindow is a well-formed frame, but a kind a window does not accept.
INSTANTIATE_TEST_SUITE_P(
    HostLinkWindow, BadFrame,
    ::testing::Values(BadFrameCase{"ZeroLength", header(0), false},
                      BadFrameCase{"Oversized", header(MaxFrameBody + 1) + QByteArray(64, 'x'), false},
                      BadFrameCase{"HugeLength", header(0xffffffffu), false},
                      BadFrameCase{"UnknownKind", header(3) + QByteArray("\x09xy", 3), false},
                      BadFrameCase{"MalformedPost", header(PostBody.size() + 1) + PostBody + 'x', false},
                      BadFrameCase{"OddText", header(4) + QByteArray("\x03xyz", 4), false},
                      BadFrameCase{"ResultSentToAWindow", EncodeFrame(CopyDataResultFrame{true}), false},
                      BadFrameCase{"ShortHeader", header(21).left(2), true},
                      BadFrameCase{"ShortBody", header(21) + PostBody.left(10), true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
