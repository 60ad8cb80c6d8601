/*
 * Runs HostLink against windows owned by a separate PeerProcess in a shared RuntimeFolder. The
 * tests check copy-data answers and the sender handle, the order of text and posts, alias lookup,
 * and cleanup after the owner exits or is killed. The peer prints one line for each message it
 * receives, and the tests compare those lines.
 */
#include "TestSupport.h"

#include "hostlink/HostLink.h"
#include "hostlink/WindowSocket.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

using namespace blockdock;
using namespace blockdock::test;

namespace {

// Posting this code makes the peer exit with status 0.
constexpr std::uint32_t Quit = 0x12;

class CrossProcess : public ::testing::Test {
protected:
    RuntimeFolder folder;
};

TEST_F(CrossProcess, CopyDataRoundTripsCarryTheSenderAndTheAnswer)
{
    PeerProcess peer(folder.path());
    ASSERT_NE(peer.handle(), 0u);
    HostLink link(folder.path(), 777);
    // The peer answers true for 416 and false for 414, and each line it prints carries the sender
    // handle 777 given to HostLink.
    EXPECT_EQ(link.sendCopyData(peer.handle(), 416, QStringLiteral("yes")), true);
    EXPECT_EQ(peer.nextLine(), "copy 777 416 yes");
    EXPECT_EQ(link.sendCopyData(peer.handle(), 414, QStringLiteral("门 1")), false);
    // The peer percent-encodes the text's UTF-8 bytes: 门 is E9 97 A8, and the space becomes %20.
    EXPECT_EQ(peer.nextLine(), "copy 777 414 %E9%97%A8%201");
}

TEST_F(CrossProcess, TextSetBeforeAPostIsSeenBeforeIt)
{
    PeerProcess peer(folder.path());
    ASSERT_NE(peer.handle(), 0u);
    HostLink link(folder.path(), 1);
    // Text and post are separate calls, and 300 rounds check that their order holds over many
    // messages in a row.
    constexpr int Rounds = 300;
    for (int i = 0; i < Rounds; ++i) {
        ASSERT_TRUE(link.setWindowText(peer.handle(), QStringLiteral("/b/%1.dwg").arg(i)));
        ASSERT_TRUE(link.post(peer.handle(), Message{UM_HOST_REQUEST, 1, i}));
    }
    for (int i = 0; i < Rounds; ++i) {
        // The slashes are printed as %2F.
        ASSERT_EQ(peer.nextLine(), "text %2Fb%2F" + std::to_string(i) + ".dwg");
        ASSERT_EQ(peer.nextLine(), "post 1128 1 " + std::to_string(i));
    }
}

TEST_F(CrossProcess, TheAliasReachesAWindowOfAnotherProcess)
{
    PeerProcess peer(folder.path(), QStringLiteral("panel"));
    ASSERT_NE(peer.handle(), 0u);
    HostLink link(folder.path(), 0);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), peer.handle());
}

TEST_F(CrossProcess, AWindowIsDeadOnceItsOwnerEnds)
{
    PeerProcess peer(folder.path(), QStringLiteral("panel"));
    ASSERT_NE(peer.handle(), 0u);
    HostLink link(folder.path(), 0);
    ASSERT_TRUE(link.isWindow(peer.handle()));

    ASSERT_TRUE(link.post(peer.handle(), Message{Quit, 0, 0}));
    const int status = peer.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_FALSE(link.isWindow(peer.handle()));
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), 0u);
    // An owner that exits normally removes its socket file.
    EXPECT_FALSE(folder.exists(hostlink::WindowFileName(peer.handle())));
}

TEST_F(CrossProcess, AKilledOwnerLeavesAStaleSocketThatIsRemoved)
{
    PeerProcess peer(folder.path(), QStringLiteral("panel"));
    ASSERT_NE(peer.handle(), 0u);
    HostLink link(folder.path(), 0);
    ASSERT_TRUE(link.post(peer.handle(), Message{UM_HOST_REQUEST, 0, 0}));
    ASSERT_EQ(peer.nextLine(), "post 1128 0 0");

    ::kill(peer.pid(), SIGKILL);
    peer.wait();
    // A killed owner leaves its socket file in place.
    ASSERT_TRUE(folder.exists(hostlink::WindowFileName(peer.handle())));

    // These lookups find the stale socket dead, and by the last check its file is gone.
    EXPECT_FALSE(link.isWindow(peer.handle()));
    EXPECT_FALSE(link.post(peer.handle(), Message{UM_HOST_REQUEST, 0, 0}));
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), 0u);
    EXPECT_FALSE(folder.exists(hostlink::WindowFileName(peer.handle())));

    // A new owner can take the same alias once the stale window is gone.
    PeerProcess successor(folder.path(), QStringLiteral("panel"));
    ASSERT_NE(successor.handle(), 0u);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), successor.handle());
}

} // namespace
