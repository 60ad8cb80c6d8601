// A process of another user must not reach a window, nor pose as one. Needs root to become
// "nobody" in a forked child; skipped otherwise. The child makes system calls only, as a child
// forked from a threaded process must.
#include "TestSupport.h"

#include "hostlink/Frame.h"
#include "hostlink/HostLink.h"
#include "hostlink/WindowSocket.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace blockdock;
using namespace blockdock::hostlink;
using namespace blockdock::test;

namespace {

// Used as both the user id and the group id the child process switches to.
constexpr uid_t Nobody = 65534;

// Exit codes the forked child reports its outcome with; all differ from 0 and from each other, so
// the parent tells them apart through the exit status alone.
enum ChildResult { ConnectRefused = 10, ConnectionDropped = 11, FrameAccepted = 12, Failed = 13 };

void becomeNobody()
{
    // Supplementary groups and the group id must go first, because once the user id is no longer
    // root the process may not change them. Any failure ends the child at once instead of going on
    // as root.
    if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
        ::_exit(Failed);
}

int exitCode(pid_t child)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it, so the child is reaped exactly once.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // -1 stands for a child that did not exit normally, for example one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OtherUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switching to another user needs root, so without it every test here is skipped.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run a process as another user";
        window = HostLinkWindow::open(folder.path(), recorder.handlers());
        ASSERT_TRUE(window);
        // The socket path and address are prepared before any fork, so the child has only system
        // calls left to make.
        path = WindowSocketPath(folder.path(), window->handle());
        ASSERT_TRUE(FillAddress(address, path));
    }

    // Lets any user into the folder and onto the socket, leaving only the credential check.
    void openUp()
    {
        // Widening the folder and socket permissions removes the filesystem barrier, so any
        // refusal that remains must come from the window itself.
        ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
        ASSERT_EQ(::chmod(path.constData(), 0777), 0);
    }

    // Forks a child that connects as nobody, sends one post and reports what happened.
    int connectAsNobodyAndPost()
    {
        // The frame and the poll time are computed in the parent, since a child forked from a
        // threaded process should not allocate.
        const QByteArray frame = EncodeFrame(PostFrame{Message{UM_HOST_COMMAND, 2, 0}});
        const int patienceMs = int(std::chrono::milliseconds(Patience).count());
        const pid_t child = ::fork();
        if (child == 0) {
            becomeNobody();
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                ::_exit(ConnectRefused);
            ::send(fd, frame.constData(), static_cast<std::size_t>(frame.size()), MSG_NOSIGNAL);
            pollfd p{fd, POLLIN, 0};
            char byte;
            // A readable socket that recv finds closed or failing means the window dropped the
            // connection; a timeout or any data counts as accepted.
            if (::poll(&p, 1, patienceMs) == 1 && ::recv(fd, &byte, 1, 0) <= 0)
                ::_exit(ConnectionDropped);
            ::_exit(FrameAccepted);
        }
        return exitCode(child);
    }

    RuntimeFolder folder;
    Recorder recorder;
    std::unique_ptr<HostLinkWindow> window;
    QByteArray path;
    sockaddr_un address{};
};

TEST_F(OtherUser, CannotEnterTheRuntimeFolder)
{
    // Without openUp the folder's permissions stop nobody before the socket is reached.
    EXPECT_EQ(connectAsNobodyAndPost(), ConnectRefused);
    EXPECT_TRUE(recorder.events().empty());
}

TEST_F(OtherUser, IsDroppedByTheWindowEvenWhenTheFolderIsOpen)
{
    openUp();
    EXPECT_EQ(connectAsNobodyAndPost(), ConnectionDropped);
    EXPECT_TRUE(recorder.events().empty());

    // The window still serves its own user.
    HostLink link(folder.path(), 0);
    EXPECT_TRUE(link.post(window->handle(), Message{UM_HOST_REQUEST, 3, 9}));
    // The same window still delivers a post from its own user after refusing the other one.
    EXPECT_EQ(recorder.waitFor(1), std::vector<std::string>{"post 1128 3 9"});
}

TEST_F(OtherUser, ASocketOfAnotherUserIsNoWindow)
{
    openUp();
    const WindowHandle foreign = 4711;
    sockaddr_un foreignAddress;
    ASSERT_TRUE(FillAddress(foreignAddress, WindowSocketPath(folder.path(), foreign)));
    // ready tells the parent the foreign socket is listening, and release holds the child alive
    // until the parent closes its end.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(release[1]);
        becomeNobody();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // This socket lives at the path a window with handle 4711 would use, but belongs to
        // nobody.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&foreignAddress), sizeof foreignAddress) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(Failed);
        ::fchmod(fd, 0777);
        ::write(ready[1], "r", 1);
        char byte;
        ::read(release[0], &byte, 1); // until the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char byte = 0;
    // The parent does not go on until the child has signalled that the foreign socket is
    // listening.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    // The parent, as root, opens the socket to every user, so only the owner check can reject it.
    ASSERT_EQ(::chmod(WindowSocketPath(folder.path(), foreign).constData(), 0777), 0);

    HostLink link(folder.path(), 0);
    // A listening socket of another user is not a window and receives no post.
    EXPECT_FALSE(link.isWindow(foreign));
    EXPECT_FALSE(link.post(foreign, Message{UM_HOST_REQUEST, 0, 9}));
    // The socket is still listened on, so it must not be removed as stale.
    EXPECT_TRUE(folder.exists(WindowFileName(foreign))) << "a live socket is not stale";

    ::close(release[1]);
    ::close(ready[0]);
    // Closing release[1] lets the child's read return at end of file, and the child exits with
    // code 0.
    EXPECT_EQ(exitCode(child), 0);
}

} // namespace
