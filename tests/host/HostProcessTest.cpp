// tinydraft-host as scripts drive it: a stand-in panel (fake-panel) reports back what reached it.
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The child gets the test's own environment, apart from XDG_RUNTIME_DIR.
extern char** environ;

namespace {

// Bounds every wait for host output; after it readLine gives up, so a hung host fails the test
// instead of blocking it.
constexpr auto Patience = std::chrono::seconds(30);

// A report of the stand-in panel: a statistics request, whose host window text tells what happened.
bool IsReport(const QJsonObject& o)
{
    // A request with any other code is a real request of the panel, which the sign-in check picks
    // out with code != 16.
    return o.value("event").toString() == "request" && o.value("code").toInt() == 16;
}

// tinydraft-host in a child process with its own runtime folder, stdin and stdout.
class Host {
public:
    // If a pipe cannot be made, pid_ stays -1, send fails its assertion and no reads succeed.
    explicit Host(std::vector<std::string> args)
    {
        // A host that died must fail the test, not end it.
        std::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the copies dup2 makes onto
        // stdin and stdout have close-on-exec cleared, so the child still gets those.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // argv[0] and the spawn path are both TINYDRAFT_HOST.
        args.insert(args.begin(), TINYDRAFT_HOST);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Each Host runs in its own temporary runtime folder. The inherited XDG_RUNTIME_DIR is
        // left out below, so the child sees only this one.
        std::string runtime = "XDG_RUNTIME_DIR=" + dir_.path().toStdString();
        std::vector<char*> env{runtime.data()};
        for (char** e = environ; *e; ++e) {
            if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0)
                env.push_back(*e);
        }
        env.push_back(nullptr);
        // argv and env point into args and runtime, which live until after this call. When
        // spawning fails, the parent still closes out[1], so readLine sees end of stream and
        // returns empty.
        if (posix_spawn(&pid_, TINYDRAFT_HOST, &actions, nullptr, argv.data(), env.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }

    ~Host()
    {
        closeStdin();
        // Closing stdin first gives the host its normal way out; the kill ends it regardless, and
        // exitCode reaps the child.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            exitCode();
        }
        ::close(out_);
    }

    void send(const std::string& line)
    {
        const std::string text = line + '\n';
        // With SIGPIPE ignored, writing to a host that has exited returns an error, which fails
        // this assertion instead of ending the test.
        ASSERT_EQ(::write(in_, text.data(), text.size()), ssize_t(text.size()));
    }

    void closeStdin()
    {
        // in_ becomes -1, so a second call, as from the destructor, closes nothing.
        if (in_ >= 0)
            ::close(std::exchange(in_, -1));
    }

    // Reads lines until one matches; every line must be a JSON object. Empty when none came.
    QJsonObject next(const std::function<bool(const QJsonObject&)>& wanted)
    {
        // Lines the predicate rejects are dropped, so callers can wait past unrelated events. A
        // timeout or end of stream returns an empty object, whose lookups give defaults.
        for (;;) {
            const std::string line = readLine();
            if (line.empty())
                return {};
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            // A line that is not an object only records a failure; doc.object() is then empty and
            // is still offered to wanted.
            EXPECT_TRUE(doc.isObject()) << line;
            if (wanted(doc.object()))
                return doc.object();
        }
    }

    QJsonObject nextEvent(const QString& event)
    {
        return next([&](const QJsonObject& o) { return o.value("event").toString() == event; });
    }

    // The host window text of the stand-in panel's next report.
    std::string nextReport()
    {
        // If no report came, the empty object gives an empty string here.
        return next(IsReport).value("hostText").toString().toStdString();
    }

    int exitCode()
    {
        int status = -1;
        // waitpid is retried when a signal interrupts it.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        // A child ended by a signal, as the destructor's SIGKILL does, gives -1 instead of an exit
        // code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QString runtimeDir() const { return dir_.path() + QStringLiteral("/blockdock"); }

private:
    std::string readLine()
    {
        // The deadline covers the whole line, however many reads it takes.
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        for (;;) {
            const auto newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            // On a timeout, poll failure, end of stream or read error, the partial data stays in
            // buffer_ and an empty line is returned.
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                return {};
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0)
                return {};
            buffer_.append(chunk, std::size_t(n));
        }
    }

    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

qint64 number(const QJsonObject& o, const char* key)
{
    // A missing or non-numeric value gives -1, which the tests also use to mean "not seen yet".
    return o.value(QLatin1String(key)).toInteger(-1);
}

TEST(TinydraftHost, DrivesThePanelAndReportsItsRequests)
{
    // With --exit-with-panel the host ends when the panel does, which the last checks rely on.
    Host host({"--panel", FAKE_PANEL, "--class", "厨房", "--oper", "YL", "--user", "7", "--token", "tok",
               "--exit-with-panel"});
    const QJsonObject ready = host.nextEvent("ready");
    const qint64 hostWindow = number(ready, "hostWindow");
    ASSERT_GT(hostWindow, 0);
    // The host window must be positive and below 2^31.
    ASSERT_LT(hostWindow, qint64(1) << 31);
    // The expected record is built from the compile-time token and the reported host window, with
    // the attributes in the order the options test expects.
    const QString record = QStringLiteral(R"(,run flag="%1" class="厨房" hwnd="%2" oper="YL"/.)")
                               .arg(QStringLiteral(BLOCKDOCK_LAUNCH_TOKEN))
                               .arg(hostWindow);
    EXPECT_EQ(ready.value("record").toString(), record);
    // The panel's first report is the record it was launched with.
    EXPECT_EQ(host.nextReport(), "record " + record.toStdString());

    host.send("show");
    const QJsonObject sent = host.nextEvent("sent");
    EXPECT_TRUE(sent.value("delivered").toBool());
    const qint64 panelWindow = number(sent, "panelWindow");
    EXPECT_GT(panelWindow, 0);
    // "show" reaches the panel as a post with 3044, 1 and the host window.
    EXPECT_EQ(host.nextReport(), QStringLiteral("post 3044 1 %1").arg(hostWindow).toStdString());

    host.send("open 门 窗");
    const QJsonObject opened = host.nextEvent("sent");
    EXPECT_EQ(number(opened, "code"), 412);
    EXPECT_EQ(opened.value("result").toBool(), true);
    // The text after "open" is passed whole, space kept, as copy data with code 412.
    EXPECT_EQ(host.nextReport(), "copy 412 门 窗");

    // The panel asks to sign in; the host answers with the configured user.
    host.send("copydata 999 12");
    // Code-16 reports are skipped, so the sign-in request is the one returned.
    const QJsonObject request = host.next([](const QJsonObject& o) {
        return o.value("event").toString() == "request" && o.value("code").toInt() != 16;
    });
    EXPECT_EQ(request.value("meaning").toString().toStdString(), "sign-in");
    EXPECT_EQ(number(request, "panelWindow"), panelWindow);
    const QJsonObject answer = host.nextEvent("sign-in-answer");
    EXPECT_EQ(answer.value("answer").toString().toStdString(), "user");
    EXPECT_TRUE(answer.value("delivered").toBool());
    // The configured user 7 and token "tok" reach the panel as copy data 416 with "7&^&tok".
    EXPECT_EQ(host.nextReport(), "copy 416 7&^&tok");

    host.send("alive");
    EXPECT_TRUE(host.nextEvent("alive").value("alive").toBool());

    // "end" makes the panel exit normally, and the host then exits with the same code 0.
    host.send("end");
    const QJsonObject exited = host.nextEvent("panel-exited");
    EXPECT_EQ(number(exited, "exitCode"), 0);
    EXPECT_FALSE(exited.value("crashed").toBool());
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(TinydraftHost, CancelsSignInsByDefaultAndSeesThePanelsWindowDieWithIt)
{
    Host host({"--panel", FAKE_PANEL});
    const qint64 hostWindow = number(host.nextEvent("ready"), "hostWindow");
    // Discards the launch record report.
    host.nextReport();

    host.send("copydata 999 13");
    EXPECT_EQ(host.nextEvent("sign-in-answer").value("answer").toString().toStdString(), "cancel");
    // A cancelled sign-in reaches the panel as post 3044 with 5 and -1.
    EXPECT_EQ(host.nextReport(), "post 3044 5 -1");

    host.send("command 2 12345"); // the wrong host window: ignored by the panel
    // Only the report comes back; the panel stays up because the window does not match.
    EXPECT_EQ(host.nextReport(), "post 3044 2 12345");
    // The panel's last report and the end of its process reach the host by different ways, so
    // either may be printed first.
    host.send("command 2");
    // The empty lastReport and an exitCode of -1 mean "not yet"; the predicate returns true only
    // once both are set.
    QString lastReport;
    qint64 exitCode = -1;
    host.next([&](const QJsonObject& o) {
        if (IsReport(o))
            lastReport = o.value("hostText").toString();
        if (o.value("event").toString() == "panel-exited")
            exitCode = number(o, "exitCode");
        return !lastReport.isEmpty() && exitCode != -1;
    });
    EXPECT_EQ(lastReport, QStringLiteral("post 3044 2 %1").arg(hostWindow));
    EXPECT_EQ(exitCode, 0);

    host.send("alive");
    const QJsonObject alive = host.nextEvent("alive");
    // The panel window is still reported after the panel has ended, but as not alive, and a later
    // "show" is not delivered.
    EXPECT_GT(number(alive, "panelWindow"), 0);
    EXPECT_FALSE(alive.value("alive").toBool());
    host.send("show");
    EXPECT_FALSE(host.nextEvent("sent").value("delivered").toBool());

    host.closeStdin();
    // Without --exit-with-panel, the host outlives the panel and exits only when its stdin ends,
    // with an "exit" event whose code is 0.
    EXPECT_EQ(number(host.nextEvent("exit"), "code"), 0);
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(TinydraftHost, PassesThePanelsExitCodeOn)
{
    Host host({"--panel", FAKE_PANEL, "--exit-with-panel"});
    host.nextReport();
    host.send("copydata 998 3");
    // The panel's exit code 3 becomes the host's own exit code.
    EXPECT_EQ(number(host.nextEvent("panel-exited"), "exitCode"), 3);
    EXPECT_EQ(host.exitCode(), 3);
}

TEST(TinydraftHost, ReportsBadCommandsAndKeepsGoing)
{
    Host host({"--panel", FAKE_PANEL, "--exit-with-panel", "--ignore-sign-in"});
    host.nextReport();
    host.send("shout");
    // An unknown command gives an error event that names it, and the host keeps reading commands.
    EXPECT_TRUE(host.nextEvent("error").value("message").toString().contains("shout"));
    host.send("copydata 999 12");
    EXPECT_EQ(host.nextEvent("sign-in-answer").value("answer").toString().toStdString(), "ignore");
    host.send("token abc");
    // "token abc" reaches the panel as copy data 415 with the text.
    EXPECT_EQ(host.nextReport(), "copy 415 abc");
    host.send("end");
    EXPECT_EQ(host.exitCode(), 0);
}

TEST(TinydraftHost, AMissingPanelProgramIsAnError)
{
    Host host({"--panel", "/nonexistent/blockdock", "--exit-with-panel"});
    // A panel that cannot start gives an error event, a panel-exited event marked crashed, and,
    // with --exit-with-panel, host exit code 1.
    EXPECT_FALSE(host.nextEvent("error").isEmpty());
    EXPECT_TRUE(host.nextEvent("panel-exited").value("crashed").toBool());
    EXPECT_EQ(host.exitCode(), 1);
}

} // namespace
