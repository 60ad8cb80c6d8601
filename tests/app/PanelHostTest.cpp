// The panel and tinydraft-host as two real processes over the host link.

#include "HostSession.h"
#include "TestHooks.h"
#include "VirtualDisplay.h"

#include "hostlink/HostLink.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace blockdock {
namespace {

using test::HostSession;
using test::HostWindow;
using test::IsEvent;
using test::PanelReport;
using test::PanelWindow;
using test::Report;
using test::VirtualDisplay;

// A copy-data round trip: the panel has handled everything the host sent before it.
void Sync(HostSession& host)
{
    // An ASSERT inside a void helper only returns from Sync, so the calling test carries on after
    // a failed round trip, though it is still marked failed.
    host.send(QStringLiteral("copydata 999 sync"));
    // waitFor gives an empty object when no matching event arrives in time, which is what the
    // assertion catches.
    ASSERT_FALSE(host.waitFor([](const QJsonObject& e) { return IsEvent(e, "sent") && e.value(QStringLiteral("code")).toInt() == 999; }).isEmpty());
}

bool Alive(HostSession& host)
{
    host.send(QStringLiteral("alive"));
    // A missing "alive" event yields an empty object whose absent "alive" value reads as false, so
    // a host that does not answer counts as not alive.
    return host.waitForEvent(QStringLiteral("alive")).value(QStringLiteral("alive")).toBool();
}

int PanelExitCode(HostSession& host)
{
    const QJsonObject exited = host.waitForEvent(QStringLiteral("panel-exited"));
    // -1 marks that no "panel-exited" event arrived, so it can never be mistaken for the exit code
    // 0 the tests expect.
    return exited.isEmpty() ? -1 : exited.value(QStringLiteral("exitCode")).toInt();
}

TEST(PanelHost, EndRemovesTheSearchFolderExitsWithZeroAndLeavesNoLiveWindow)
{
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")});
    // The search folder is created before the panel ends, and the last check looks at its parent
    // "search", so the whole folder must go, not only this subfolder.
    const QString search = host.home() + QStringLiteral("/Documents/Tessellary/search/椅子");
    ASSERT_TRUE(QDir().mkpath(search));
    ASSERT_NE(PanelWindow(host), 0u);
    host.send(QStringLiteral("hide"));
    host.send(QStringLiteral("show"));
    // Sync makes sure hide and show were both handled before liveness is checked.
    Sync(host);
    EXPECT_TRUE(Alive(host));

    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
    // After the exit the panel's window must no longer count as live for the host.
    EXPECT_FALSE(Alive(host));
    EXPECT_FALSE(QFileInfo::exists(host.home() + QStringLiteral("/Documents/Tessellary/search")));
}


// Library Kitchen with one category and one block, listed in "Show.xml"; the block's path.
QString MakeKitchen(const QString& home)
{
    const QString root = home + QStringLiteral("/Documents/Tessellary");
    const QString category = root + QStringLiteral("/Kitchen/Chairs");
    // Failures to create the folder or files are not reported here; the callers only use the
    // returned path.
    QDir().mkpath(category);
    QFile block(category + QStringLiteral("/椅子 A.dwg"));
    if (block.open(QIODevice::WriteOnly))
        block.write(QByteArray(2000, 'x'));
    // Show.xml lists Kitchen as the one library to show, matching the --class argument the insert
    // test passes.
    QFile show(root + QStringLiteral("/Show.xml"));
    if (show.open(QIODevice::WriteOnly))
        show.write("<root><item>Kitchen</item></root>");
    return category + QStringLiteral("/椅子 A.dwg");
}

TEST(PanelHost, InsertSetsTheHostTextBeforeItPostsTheCodeOfTheOperationWord)
{
    QString block;
    // The callback fills the session's home and keeps the block's path for comparing with what the
    // panel sends.
    HostSession host({QStringLiteral("--class"), QStringLiteral("Kitchen"), QStringLiteral("--oper"), QStringLiteral("YL")}, {},
                     [&block](const QString& home) { block = MakeKitchen(home); });
    ASSERT_NE(HostWindow(host), 0u);
    ASSERT_NE(PanelWindow(host), 0u);

    // An oper of "PMMC" gives code 17 while "pmmc" gives plain insert 9, so the operation word is
    // matched case-sensitively; the record's YL gives 10.
    const struct {
        const char* oper;  // null: keep the launch record's
        int code;
        const char* meaning;
    } cases[] = {{nullptr, 10, "insert-yl"}, {"PMMC", 17, "insert-pmmc"}, {"pmmc", 9, "insert"}, {"", 9, "insert"}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oper ? c.oper : "(record)");
        // For the empty word the command trims to a bare "oper", which is expected to leave no
        // operation and give plain insert.
        if (c.oper)
            host.send((QStringLiteral("oper ") + QString::fromUtf8(c.oper)).trimmed());
        // The first double click may come before the panel has opened the library at start;
        // then nothing is inserted and the click is repeated.
        QJsonObject text;
        // Retries are only meaningful for the first case, where each try waits 200 ms; later cases
        // wait with waitForEvent's own limit.
        for (int attempt = 0; attempt < 100 && text.isEmpty(); ++attempt) {
            host.send(QStringLiteral("post 2524 3 0"));
            text = first ? host.waitFor([](const QJsonObject& e) { return IsEvent(e, "window-text"); }, 200)
                         : host.waitForEvent(QStringLiteral("window-text"));
        }
        first = false;
        ASSERT_FALSE(text.isEmpty());
        // The window text is the full path MakeKitchen returned.
        EXPECT_EQ(text.value(QStringLiteral("text")).toString(), block);
        // The request comes after the text, and the host reads the text with it.
        const QJsonObject request = host.waitForEvent(QStringLiteral("request"));
        EXPECT_EQ(request.value(QStringLiteral("code")).toInt(), c.code);
        EXPECT_EQ(request.value(QStringLiteral("meaning")).toString(), QLatin1String(c.meaning));
        // hostText equals the path, showing the text was already set when the host read the
        // request.
        EXPECT_EQ(request.value(QStringLiteral("hostText")).toString(), block);
    }
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
}

TEST(PanelHost, UnansweredSignInRemindsEvery2Point4SecondsUntilTheHostWindowDies)
{
    // --ignore-sign-in makes this host leave the sign-in request unanswered, so the panel keeps
    // reminding.
    HostSession host({QStringLiteral("--class"), QStringLiteral("Kitchen"), QStringLiteral("--ignore-sign-in")});
    ASSERT_NE(HostWindow(host), 0u);
    ASSERT_NE(PanelWindow(host), 0u);
    // Test hook wParam 1 starts the sign-in wait inside the panel.
    host.send(QStringLiteral("post %1 1 0").arg(UM_TEST_HOOK));
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i)
        codes.push_back(host.waitForEvent(QStringLiteral("request")).value(QStringLiteral("code")).toInt());
    // The first request is 12 and each later one 14; only the order of codes is checked, not the
    // interval.
    EXPECT_EQ(codes, (std::vector<int>{12, 14, 14, 14}));

    // The host leaves, and its window with it; the panel keeps running and ends its wait.
    host.send(QStringLiteral("quit"));
    ASSERT_TRUE(host.process().waitForFinished(20000));
    // --no-start brings a new host up without starting a panel, so the first panel must find this
    // host's window by itself.
    host.start({QStringLiteral("--no-start")});
    const WindowHandle second = HostWindow(host);
    ASSERT_NE(second, 0u);
    PanelReport report;
    // Polls the hook report sent to the new host's window for up to about 20 s until the panel
    // shows.
    for (int attempt = 0; attempt < 200 && !report.visible; ++attempt) {
        report = Report(host, second);
        ASSERT_TRUE(report.received);
        if (!report.visible)
            QThread::msleep(100);
    }
    EXPECT_TRUE(report.visible);
    EXPECT_EQ(report.userId, QStringLiteral("-2"));  // not signed in

    // This host did not start the panel, so it sees the end only as the panel's window going.
    host.send(QStringLiteral("show"));
    host.send(QStringLiteral("end"));
    // This host did not start the panel and gets no "panel-exited" event, so it polls Alive for up
    // to about 20 s instead.
    bool alive = true;
    for (int attempt = 0; attempt < 200 && alive; ++attempt) {
        alive = Alive(host);
        if (alive)
            QThread::msleep(100);
    }
    EXPECT_FALSE(alive);
}

TEST(PanelHost, IdentitySplitsAtTheFirstSeparatorOnly)
{
    HostSession host({QStringLiteral("--class"), QStringLiteral("Kitchen")});
    const WindowHandle self = HostWindow(host);
    ASSERT_NE(self, 0u);
    ASSERT_NE(PanelWindow(host), 0u);
    // The identity command and the copy-data with code 416 both hand over user and token; each
    // case is read back through the hook report to this host's window.
    const struct {
        const char* command;
        const char* userId;
        const char* token;
    } cases[] = {
        {"identity 25 t&^&x", "25", "t&^&x"},
        {"copydata 416 &^&abc", "1", "abc"},
        {"copydata 416 abc", "1", "c"},
    };
    // Cases run in order on one panel, so each expected value is the state after every earlier
    // command as well.
    for (const auto& c : cases) {
        host.send(QString::fromUtf8(c.command));
        const PanelReport report = Report(host, self);
        EXPECT_EQ(report.userId, QString::fromUtf8(c.userId)) << c.command;
        EXPECT_EQ(report.token, QString::fromUtf8(c.token)) << c.command;
    }
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
}

TEST(PanelHost, TheHostShowsAndHidesTheWindow)
{
    VirtualDisplay display;
    // Xvfb must be installed for the window checks; an empty display name means it did not start.
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")}, display.name());
    ASSERT_NE(PanelWindow(host), 0u);
    // waitVisible matches this title exactly, so it must equal the panel window's full title.
    const QString title = QStringLiteral("Plinthos-Casa");
    EXPECT_TRUE(display.waitVisible(title, true));
    host.send(QStringLiteral("hide"));
    EXPECT_TRUE(display.waitVisible(title, false));
    host.send(QStringLiteral("show"));
    EXPECT_TRUE(display.waitVisible(title, true));
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
    // After the exit no visible window of that title may remain.
    EXPECT_TRUE(display.waitVisible(title, false));
}

// A server on loopback that takes connections (the kernel completes them) and never answers.
// Its root URL goes to `root`; the caller closes the socket returned.
int SilentServer(QString& root)
{
    // SOCK_CLOEXEC keeps the listening socket out of the panel and host processes this test
    // starts.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // sin_port is left zero, so the kernel picks a free port, which getsockname then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Any failing step gives -1 and leaves root unchanged.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    // The port is converted back from network byte order for the URL.
    root = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
    return listener;
}

TEST(PanelHost, EndDoesNotWaitForAWorkerStuckOnTheNetwork)
{
    // The catalogue refresh started at start-up hangs on a silent server until its stall
    // time-out, far beyond this test's patience.
    QString root;
    const int listener = SilentServer(root);
    ASSERT_GE(listener, 0);

    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")}, {}, [&](const QString& home) {
        const QString library = home + QStringLiteral("/Documents/Tessellary");
        QDir().mkpath(library);
        // A stored catalogue lets the panel show its window without first waiting on the server.
        QFile stored(library + QStringLiteral("/NewAllGalleryType.xml"));
        ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><root/>");
        test::WritePanelSetting(home, QStringLiteral("ServerRoot"), root);
        // Turns on the network request so the start-up refresh really goes to the silent server.
        test::WritePanelSetting(home, QStringLiteral("RequestNetwork"), QStringLiteral("1"));
    });
    ASSERT_NE(PanelWindow(host), 0u);

    host.send(QStringLiteral("end"));
    // The exit must arrive within the session's event wait, which fails if end waits for the stuck
    // worker.
    EXPECT_EQ(PanelExitCode(host), 0);
    ::close(listener);
}

TEST(PanelHost, TheWindowAppearsBehindAServerThatNeverAnswers)
{
    // Without a stored catalogue the panel asks the server for it before it shows its window.
    QString root;
    const int listener = SilentServer(root);
    ASSERT_GE(listener, 0);
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    // Timing starts before the session, so panel start-up counts towards the measured delay.
    const auto started = std::chrono::steady_clock::now();
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")}, display.name(), [&](const QString& home) {
        test::WritePanelSetting(home, QStringLiteral("ServerRoot"), root);
    });
    EXPECT_TRUE(display.waitVisible(QStringLiteral("Plinthos-Casa"), true));
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    // RecordProperty writes the delay into the gtest XML report for later inspection.
    RecordProperty("WindowShownAfterMs", static_cast<int>(shown.count()));
    // The request gives up after 5 s; three stall time-outs would take a minute.
    EXPECT_LT(shown, std::chrono::seconds(10));
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
    ::close(listener);
}

TEST(PanelHost, RecordsThatFailTheCheckRunThePanelWithoutAHost)
{
    // A wrong token, a plain file path, a record without its closing and a non-numeric hwnd; none
    // gives the panel a host window.
    const QStringList variants[] = {
        {QStringLiteral("--wrong-token")},
        {QStringLiteral("--raw-record"), QStringLiteral("/home/user/plan.dwg")},
        {QStringLiteral("--raw-record"), QStringLiteral(",run flag=\"x\"")},
        {QStringLiteral("--hwnd"), QStringLiteral("abc")},
    };
    for (const QStringList& variant : variants) {
        SCOPED_TRACE(variant.join(u' ').toStdString());
        HostSession host(variant);
        ASSERT_NE(PanelWindow(host), 0u);
        // Without a host window the end command does not count...
        host.send(QStringLiteral("end"));
        // Sync ensures the first end was handled before liveness is checked.
        Sync(host);
        EXPECT_TRUE(Alive(host));
        // ...until the host introduces its window with the show command.
        host.send(QStringLiteral("show"));
        host.send(QStringLiteral("end"));
        EXPECT_EQ(PanelExitCode(host), 0);
    }
}

TEST(PanelHost, EmptyOrBlankCommandLineEndsAtOnceWithoutAWindow)
{
    const QStringList variants[] = {{QStringLiteral("--no-record")}, {QStringLiteral("--raw-record"), QStringLiteral("   ")}};
    for (const QStringList& variant : variants) {
        HostSession host(variant);
        // Whichever of the window or the exit is reported first decides; the exit must come first
        // and with code 0.
        const QJsonObject first = host.waitFor([](const QJsonObject& e) { return IsEvent(e, "panel-window") || IsEvent(e, "panel-exited"); });
        EXPECT_TRUE(IsEvent(first, "panel-exited")) << variant.join(u' ').toStdString();
        EXPECT_EQ(first.value(QStringLiteral("exitCode")).toInt(), 0);
    }
}

TEST(PanelHost, SecondStartEndsAtOnceAndTheFirstPanelKeepsItsHost)
{
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")});
    const WindowHandle panel = PanelWindow(host);
    ASSERT_NE(panel, 0u);

    QProcess second;
    // The same environment gives the second panel the same runtime directory, and so the same host
    // link, as the first.
    second.setProcessEnvironment(host.environment());
    // A record that passes the check, naming another class and host window; the token macro is
    // joined into the literal at compile time.
    second.start(QStringLiteral(BLOCKDOCK_PANEL), {QStringLiteral(",run flag=\"" BLOCKDOCK_LAUNCH_TOKEN "\" class=\"卫浴\" hwnd=\"12345\"/.")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The link still finds the first panel's window under "panel", so the second start did not
    // take the name over.
    EXPECT_EQ(HostLink(host.runtimeDir(), 0).findWindow(QStringLiteral("panel")), panel);

    // The running panel still takes the end command from the host of its own record.
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
}

TEST(PanelHost, AProcessOfAnotherUserCannotReachThePanel)
{
    // Only root can switch to another user in the forked child.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")});
    const WindowHandle panel = PanelWindow(host);
    ASSERT_NE(panel, 0u);

    const pid_t child = ::fork();
    if (child == 0) {
        // The child exits 2 when it cannot become uid and gid 65534, which fails the expectation
        // of 0.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        HostLink link(host.runtimeDir(), 0);
        // Either seeing the panel's window or posting a host command to it counts as reaching it.
        const bool reached = link.isWindow(panel) || link.post(panel, {UM_HOST_COMMAND, 3, 0});
        ::_exit(reached ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The panel must still be running after the foreign process tried to reach it.
    EXPECT_TRUE(Alive(host));
}

} // namespace
} // namespace blockdock
