/*
 * Runs a HostLinkWindow and a HostLink side by side in one process, both pointed at a fresh
 * RuntimeFolder, and checks what reaches the window through the Recorder's handlers. A window is
 * opened first, since the link finds it by its handle or alias inside that folder. The tests cover
 * delivery and copy-data answers, handle ranges, cleanup of socket and alias files when a window
 * closes or its owner died, alias ownership and naming, and per-thread ordering under concurrent
 * senders.
 */
#include "TestSupport.h"

#include "hostlink/HostLink.h"
#include "hostlink/WindowSocket.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace blockdock;
using namespace blockdock::test;

namespace {

// Every test gets its own folder and recorder, so no window or file left by one test is seen by
// another.
class HostLinkTest : public ::testing::Test {
protected:
    RuntimeFolder folder;
    Recorder recorder;
};

TEST_F(HostLinkTest, DeliversEachKindAndReturnsTheCopyDataResult)
{
    // The answer lambda makes copy-data return true only for the text "yes".
    auto window = HostLinkWindow::open(folder.path(), recorder.handlers([](const QString& t) { return t == "yes"; }));
    ASSERT_TRUE(window);
    // The second argument, 4242, is the sender handle the window reports, which is why copy events
    // read "copy 4242 ...".
    HostLink link(folder.path(), 4242);

    EXPECT_TRUE(link.setWindowText(window->handle(), QStringLiteral("/lib/a.dwg")));
    EXPECT_TRUE(link.post(window->handle(), Message{UM_HOST_REQUEST, 4242, 9}));
    // sendCopyData waits for the window's handler and hands back its boolean answer.
    EXPECT_EQ(link.sendCopyData(window->handle(), 412, QStringLiteral("yes")), true);
    EXPECT_EQ(link.sendCopyData(window->handle(), 413, QStringLiteral("no")), false);

    // The events must arrive in the order they were sent; the post line shows UM_HOST_REQUEST as
    // its numeric id 1128.
    EXPECT_EQ(recorder.waitFor(4), (std::vector<std::string>{"text /lib/a.dwg", "post 1128 4242 9",
                                                              "copy 4242 412 yes", "copy 4242 413 no"}));
}

TEST_F(HostLinkTest, CopyDataWithoutAHandlerIsAnsweredFalse)
{
    // With empty handlers the window still answers, and copy-data comes back as false rather than
    // as no answer at all.
    auto window = HostLinkWindow::open(folder.path(), {});
    ASSERT_TRUE(window);
    HostLink link(folder.path(), 0);
    EXPECT_EQ(link.sendCopyData(window->handle(), 411, QStringLiteral("x")), false);
}

TEST_F(HostLinkTest, HandlesArePositive31BitAndDistinct)
{
    std::vector<std::unique_ptr<HostLinkWindow>> windows;
    std::set<WindowHandle> handles;
    // Twenty windows are open at once, so every handle must stay distinct while the others are
    // still alive.
    for (int i = 0; i < 20; ++i) {
        windows.push_back(HostLinkWindow::open(folder.path(), {}));
        ASSERT_TRUE(windows.back());
        const WindowHandle h = windows.back()->handle();
        EXPECT_GT(h, 0u);
        // Handles stay within 1 to 0x7fffffff, the positive range of a signed 32-bit value.
        EXPECT_LT(h, 0x80000000u);
        handles.insert(h);
    }
    // The set collapses duplicates, so equal sizes mean all 20 handles differ.
    EXPECT_EQ(handles.size(), windows.size());
}

TEST_F(HostLinkTest, AClosedWindowIsDeadAndLeavesNoFiles)
{
    auto window = HostLinkWindow::open(folder.path(), {}, QStringLiteral("panel"));
    ASSERT_TRUE(window);
    const WindowHandle handle = window->handle();
    HostLink link(folder.path(), 0);
    ASSERT_TRUE(link.isWindow(handle));
    ASSERT_EQ(link.findWindow(QStringLiteral("panel")), handle);

    // Destroying the window object is what closes it; nothing else is called.
    window.reset();

    EXPECT_FALSE(link.isWindow(handle));
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), 0u);
    EXPECT_FALSE(link.post(handle, Message{UM_HOST_COMMAND, 1, 0}));
    EXPECT_FALSE(link.setWindowText(handle, QStringLiteral("x")));
    // std::nullopt, unlike false, means no window answered at all.
    EXPECT_EQ(link.sendCopyData(handle, 411, QStringLiteral("x")), std::nullopt);
    // exists uses lstat, so a leftover socket file or a dangling alias link would both be caught.
    EXPECT_FALSE(folder.exists(hostlink::WindowFileName(handle)));
    EXPECT_FALSE(folder.exists("alias-panel"));
}

TEST_F(HostLinkTest, NoHandleNamesAWindowWhenNoneIsOpen)
{
    HostLink link(folder.path(), 0);
    // Zero, one, the top of the handle range, and values past it must all be unknown when no
    // window is open.
    for (const WindowHandle h : {WindowHandle(0), WindowHandle(1), WindowHandle(0x7fffffff), WindowHandle(0x80000000),
                                 ~WindowHandle(0)})
        EXPECT_FALSE(link.isWindow(h)) << h;
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), 0u);
}

TEST_F(HostLinkTest, AStaleSocketFileIsRemovedButOtherFilesAreLeft)
{
    // A socket file nobody listens on is what a killed owner leaves behind.
    const QByteArray stale = hostlink::WindowSocketPath(folder.path(), 1234);
    // Binding and then closing leaves a socket file on disk with no listener, which is what a
    // killed owner leaves behind.
    sockaddr_un address;
    ASSERT_TRUE(hostlink::FillAddress(address, stale));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // A regular file with a window name must be left alone; only a socket nobody listens on is
    // removed.
    QFile plain(folder.path() + QStringLiteral("/window-5678"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    HostLink link(folder.path(), 0);
    EXPECT_FALSE(link.isWindow(1234));
    EXPECT_FALSE(link.isWindow(5678));
    EXPECT_FALSE(folder.exists("window-1234"));
    EXPECT_TRUE(folder.exists("window-5678"));
}

TEST_F(HostLinkTest, AnAliasBelongsToOneLiveWindowAtATime)
{
    auto first = HostLinkWindow::open(folder.path(), {}, QStringLiteral("panel"));
    ASSERT_TRUE(first);
    // A second window cannot claim an alias that a live window holds, and open returns null.
    EXPECT_FALSE(HostLinkWindow::open(folder.path(), {}, QStringLiteral("panel")));
    HostLink link(folder.path(), 0);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), first->handle());

    first.reset();
    // Once the first window is gone its alias is free for a new one.
    auto second = HostLinkWindow::open(folder.path(), {}, QStringLiteral("panel"));
    ASSERT_TRUE(second);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), second->handle());
}

TEST_F(HostLinkTest, AnAliasLeftByADeadWindowIsTakenOver)
{
    // A symlink pointing at a window file that does not exist stands in for an alias whose owner
    // died without cleaning up.
    ASSERT_EQ(::symlink("window-999", hostlink::AliasPath(folder.path(), QStringLiteral("panel")).constData()), 0);
    HostLink link(folder.path(), 0);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), 0u);

    auto window = HostLinkWindow::open(folder.path(), {}, QStringLiteral("panel"));
    ASSERT_TRUE(window);
    EXPECT_EQ(link.findWindow(QStringLiteral("panel")), window->handle());
}

TEST_F(HostLinkTest, RefusesAliasesThatAreNotPlainNames)
{
    // Rejected: a parent-directory step, upper case, a slash, a trailing space and a 34-character
    // name.
    for (const char* alias : {"../panel", "Panel", "a/b", "panel ", "x123456789012345678901234567890123"})
        EXPECT_FALSE(HostLinkWindow::open(folder.path(), {}, QString::fromLatin1(alias))) << alias;
}

TEST_F(HostLinkTest, OpeningFailsInAMissingFolder)
{
    EXPECT_FALSE(HostLinkWindow::open(folder.path() + QStringLiteral("/missing"), {}));
}

TEST_F(HostLinkTest, EachSendingThreadKeepsItsOrder)
{
    auto window = HostLinkWindow::open(folder.path(), recorder.handlers());
    ASSERT_TRUE(window);
    HostLink link(folder.path(), 0);
    // 4 threads of 500 posts each, plus one copy-data every 50 posts, which is 10 per thread and
    // 40 in all.
    constexpr int Threads = 4;
    constexpr int PerThread = 500;
    std::vector<std::thread> senders;
    for (int t = 0; t < Threads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                if (i % 50 == 0)
                    link.sendCopyData(window->handle(), 411, QStringLiteral("sync"));
                link.post(window->handle(), Message{UM_HOST_REQUEST, std::uint64_t(t), i});
            }
        });
    }
    for (auto& s : senders)
        s.join();

    // 2000 posts plus 40 copy events, as computed above.
    const auto events = recorder.waitFor(Threads * PerThread + Threads * PerThread / 50);
    std::vector<long> next(Threads, 0);
    for (const auto& e : events) {
        unsigned id = 0, t = 0;
        long i = 0;
        // Copy lines do not match the "post" pattern and are skipped; wParam carries the thread
        // number and lParam the sequence number.
        if (std::sscanf(e.c_str(), "post %u %u %ld", &id, &t, &i) == 3) {
            ASSERT_LT(t, unsigned(Threads));
            EXPECT_EQ(i, next[t]) << "thread " << t;
            next[t] = i + 1;
        }
    }
    // Every thread's sequence must have reached 500, so nothing was lost or reordered.
    EXPECT_EQ(next, std::vector<long>(Threads, PerThread));
}

} // namespace
