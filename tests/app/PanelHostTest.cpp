// The panel and tinydraft-host as two real processes over the host link.

#include "HostSession.h"

#include "hostlink/HostLink.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace blockdock {
namespace {

using test::HostSession;

bool IsEvent(const QJsonObject& e, const char* name)
{
    return e.value(QStringLiteral("event")).toString() == QLatin1String(name);
}

WindowHandle PanelWindow(HostSession& host)
{
    return static_cast<WindowHandle>(host.waitForEvent(QStringLiteral("panel-window")).value(QStringLiteral("panelWindow")).toInteger());
}

// A copy-data round trip: the panel has handled everything the host sent before it.
void Sync(HostSession& host)
{
    host.send(QStringLiteral("copydata 999 sync"));
    ASSERT_FALSE(host.waitFor([](const QJsonObject& e) { return IsEvent(e, "sent") && e.value(QStringLiteral("code")).toInt() == 999; }).isEmpty());
}

bool Alive(HostSession& host)
{
    host.send(QStringLiteral("alive"));
    return host.waitForEvent(QStringLiteral("alive")).value(QStringLiteral("alive")).toBool();
}

int PanelExitCode(HostSession& host)
{
    const QJsonObject exited = host.waitForEvent(QStringLiteral("panel-exited"));
    return exited.isEmpty() ? -1 : exited.value(QStringLiteral("exitCode")).toInt();
}

TEST(PanelHost, EndRemovesTheSearchFolderExitsWithZeroAndLeavesNoLiveWindow)
{
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")});
    const QString search = host.home() + QStringLiteral("/Documents/Tessellary/search/椅子");
    ASSERT_TRUE(QDir().mkpath(search));
    ASSERT_NE(PanelWindow(host), 0u);
    host.send(QStringLiteral("hide"));
    host.send(QStringLiteral("show"));
    Sync(host);
    EXPECT_TRUE(Alive(host));

    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
    EXPECT_FALSE(Alive(host));
    EXPECT_FALSE(QFileInfo::exists(host.home() + QStringLiteral("/Documents/Tessellary/search")));
}

// An X server of the test's own, for what only a real window system shows.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForStarted() && server_.waitForReadyRead(20000))
            display_ = u':' + QString::fromLatin1(server_.readLine().trimmed());
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished();
    }
    const QString& name() const { return display_; }

    // Whether a visible window of that title exists, once it settles within 20 s.
    bool waitVisible(const QString& title, bool visible)
    {
        for (int attempt = 0; attempt < 400; ++attempt) {
            QProcess search;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display_);
            search.setProcessEnvironment(env);
            search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'});
            search.waitForFinished();
            if (!search.readAllStandardOutput().trimmed().isEmpty() == visible)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QProcess server_;
    QString display_;
};

TEST(PanelHost, TheHostShowsAndHidesTheWindow)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")}, display.name());
    ASSERT_NE(PanelWindow(host), 0u);
    const QString title = QStringLiteral("Plinthos-Casa");
    EXPECT_TRUE(display.waitVisible(title, true));
    host.send(QStringLiteral("hide"));
    EXPECT_TRUE(display.waitVisible(title, false));
    host.send(QStringLiteral("show"));
    EXPECT_TRUE(display.waitVisible(title, true));
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
    EXPECT_TRUE(display.waitVisible(title, false));
}

TEST(PanelHost, RecordsThatFailTheCheckRunThePanelWithoutAHost)
{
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
    second.setProcessEnvironment(host.environment());
    second.start(QStringLiteral(BLOCKDOCK_PANEL), {QStringLiteral(",run flag=\"" BLOCKDOCK_LAUNCH_TOKEN "\" class=\"卫浴\" hwnd=\"12345\"/.")});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(HostLink(host.runtimeDir(), 0).findWindow(QStringLiteral("panel")), panel);

    // The running panel still takes the end command from the host of its own record.
    host.send(QStringLiteral("end"));
    EXPECT_EQ(PanelExitCode(host), 0);
}

TEST(PanelHost, AProcessOfAnotherUserCannotReachThePanel)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    HostSession host({QStringLiteral("--class"), QStringLiteral("厨房")});
    const WindowHandle panel = PanelWindow(host);
    ASSERT_NE(panel, 0u);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        HostLink link(host.runtimeDir(), 0);
        const bool reached = link.isWindow(panel) || link.post(panel, {UM_HOST_COMMAND, 3, 0});
        ::_exit(reached ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Alive(host));
}

} // namespace
} // namespace blockdock
