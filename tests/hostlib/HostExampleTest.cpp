// The C host of docs/host-link.md, built from the document, hosting the real panel (offscreen):
// it starts the panel, receives the insert request of a double-clicked block, answers the
// panel's sign-in, and ends the panel when its stdin closes. The test plays the user through the
// panel's own messages, as another program of the same user.

#include "TestHooks.h"

#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace blockdock {
namespace {

constexpr int Patience = 30000;

// One library, listed in "Show.xml", with one block, and a server root that refuses at once;
// the block's path.
QString MakeLibrary(const QString& home)
{
    QDir().mkpath(home + QStringLiteral("/.config/Tinydraft"));
    QFile settings(home + QStringLiteral("/.config/Tinydraft/blockdock.ini"));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[options]\nServerRoot=http://127.0.0.1:9\n");
    const QString root = home + QStringLiteral("/Documents/Tessellary");
    const QString category = root + QStringLiteral("/门窗/平开门");
    QDir().mkpath(category);
    QFile block(category + QStringLiteral("/单开门 900.dwg"));
    EXPECT_TRUE(block.open(QIODevice::WriteOnly));
    block.write(QByteArray(2000, 'x'));
    QFile show(root + QStringLiteral("/Show.xml"));
    EXPECT_TRUE(show.open(QIODevice::WriteOnly));
    show.write("<root><item>门窗</item></root>");
    return block.fileName();
}

// The panel's report through the test hook, received by a window of the test's own.
class ReportWindow {
public:
    explicit ReportWindow(const QString& folder)
    {
        HostLinkHandlers handlers;
        handlers.copyData = [this](WindowHandle, std::uint32_t code, const QString& text) {
            const std::lock_guard lock(mutex_);
            if (code == kTestReportCode)
                report_ = text;
            changed_.notify_all();
            return true;
        };
        window_ = HostLinkWindow::open(folder, std::move(handlers));
    }
    WindowHandle handle() const { return window_ ? window_->handle() : 0; }
    QString waitForReport()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(Patience), [this] { return !report_.isEmpty(); });
        return std::exchange(report_, {});
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QString report_;
    std::unique_ptr<HostLinkWindow> window_;
};

class Example {
public:
    explicit Example(const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QDir().mkpath(home + QStringLiteral("/run"));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(HOST_EXAMPLE), {QStringLiteral(BLOCKDOCK_TEST_PANEL)});
    }
    ~Example()
    {
        process_.kill();
        process_.waitForFinished();
    }
    // The next line the example printed, or an empty one after the patience ran out.
    QString nextLine(int timeoutMs = Patience)
    {
        if (!process_.canReadLine())
            process_.waitForReadyRead(timeoutMs);
        return QString::fromUtf8(process_.readLine()).trimmed();
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

TEST(HostExample, StartsThePanelTakesAnInsertAnswersASignInAndEndsThePanel)
{
    QTemporaryDir home;
    const QString block = MakeLibrary(home.path());
    Example example(home.path());
    const QString folder = home.path() + QStringLiteral("/run/blockdock");

    HostLink link(folder, 0);
    WindowHandle panel = 0;
    for (int attempt = 0; attempt < 300 && panel == 0; ++attempt) {
        panel = link.findWindow(QStringLiteral("panel"));
        if (panel == 0)
            QThread::msleep(100);
    }
    ASSERT_NE(panel, 0u) << "the example started no panel";

    // The user opens the library and double-clicks its first block; both may come before the
    // panel has loaded its libraries, and then are repeated.
    QString line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * Patience);
    while (line.isEmpty() && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(link.sendCopyData(panel, 412, QStringLiteral("门窗")).has_value());
        ASSERT_TRUE(link.post(panel, Message{UM_PANEL_ACTION, 3, 0}));
        line = example.nextLine(300);
    }
    EXPECT_EQ(line, QStringLiteral("insert ") + block);

    // The panel asks its host for a sign-in, and the example signs in its user.
    ReportWindow reports(folder);
    ASSERT_NE(reports.handle(), 0u);
    ASSERT_TRUE(link.post(panel, Message{UM_TEST_HOOK, 1, 0}));
    QString report;
    for (int attempt = 0; attempt < 100 && !report.startsWith(QStringLiteral("10001|")); ++attempt) {
        QThread::msleep(100);
        ASSERT_TRUE(link.post(panel, Message{UM_TEST_HOOK, 2, static_cast<std::int64_t>(reports.handle())}));
        report = reports.waitForReport();
    }
    EXPECT_TRUE(report.startsWith(QStringLiteral("10001|sample-token-10001|"))) << report.toStdString();

    example.process().closeWriteChannel();
    EXPECT_EQ(example.nextLine(), QStringLiteral("panel exited 0"));
    ASSERT_TRUE(example.process().waitForFinished(Patience));
    EXPECT_EQ(example.process().exitCode(), 0);
    EXPECT_FALSE(link.isWindow(panel));
}

} // namespace
} // namespace blockdock
