/*
 * Runs tinydraft-host as a child process with a private home, config and runtime folder, and talks
 * to it line by line: send writes one UTF-8 command and a newline to stdin, and waitFor splits
 * stdout into JSON lines and drops every event until one matches. buffer_ keeps the unread tail
 * between calls, so an event skipped by one waitFor is gone for later ones. Report and
 * WaitForReport post a test hook to the host window and parse the panel's answer, delimited by
 * '|'.
 */
#include "HostSession.h"

#include "IniFile.h"
#include "TestHooks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QThread>

namespace blockdock::test {

HostSession::HostSession(const QStringList& hostArguments, const QString& display, const std::function<void(const QString&)>& prepare)
    : display_(display)
{
    QDir().mkpath(home_.path() + QStringLiteral("/Documents"));
    QDir().mkpath(home_.path() + QStringLiteral("/run"));
    // Qt expects XDG_RUNTIME_DIR to be owner-only.
    QFile::setPermissions(home_.path() + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No server unless a test brings one: nothing listens on port 1, so requests fail at once.
    WritePanelSetting(home_.path(), QStringLiteral("ServerRoot"), QStringLiteral("http://127.0.0.1:1"));
    // prepare runs after the default ServerRoot, so a test's value overwrites it, and before
    // start, so the panel reads it.
    if (prepare)
        prepare(home_.path());
    start(hostArguments);
}

void WritePanelSetting(const QString& home, const QString& name, const QString& value)
{
    QDir().mkpath(home + QStringLiteral("/.config/Tinydraft"));
    WriteIniValue(home + QStringLiteral("/.config/Tinydraft/blockdock.ini"), QStringLiteral("options"), name, value);
}

HostSession::~HostSession()
{
    // Ask the host to end, close its stdin, give it 5 s, then kill it and reap it.
    if (host_.state() != QProcess::NotRunning) {
        send(QStringLiteral("end"));
        host_.closeWriteChannel();
        if (!host_.waitForFinished(5000))
            host_.kill();
        host_.waitForFinished();
    }
}

QProcessEnvironment HostSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path() + QStringLiteral("/run"));
    // Without a display the panel draws offscreen, so tests without Xvfb still run.
    if (display_.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display_);
    }
    return env;
}

void HostSession::start(const QStringList& hostArguments)
{
    host_.setProcessEnvironment(environment());
    host_.setProcessChannelMode(QProcess::SeparateChannels);
    // A host that talks to the running panel starts none.
    const QStringList panel = hostArguments.contains(QStringLiteral("--no-start")) ? QStringList{}
                                                                                    : QStringList{QStringLiteral("--panel"), QStringLiteral(BLOCKDOCK_TEST_PANEL)};
    host_.start(QStringLiteral(TINYDRAFT_HOST), panel + hostArguments);
    host_.waitForStarted();
}

void HostSession::send(const QString& command)
{
    host_.write((command + u'\n').toUtf8());
    host_.waitForBytesWritten(1000);
}

QJsonObject HostSession::waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        qsizetype newline;
        // Every complete line is parsed; a line that is not a JSON object yields an empty object,
        // which match still sees.
        while ((newline = buffer_.indexOf('\n')) >= 0) {
            const QJsonObject event = QJsonDocument::fromJson(buffer_.left(newline)).object();
            buffer_.remove(0, newline + 1);
            if (match(event))
                return event;
        }
        // Stops at the deadline, or once the host has ended and nothing is left unread.
        if (deadline.hasExpired() || (host_.state() == QProcess::NotRunning && host_.bytesAvailable() == 0))
            return {};
        // Waits at most 1 s at a time, so the end of the host is noticed.
        host_.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 1000)));
        buffer_ += host_.readAllStandardOutput();
    }
}

QJsonObject HostSession::waitForEvent(const QString& event)
{
    // Uses waitFor's default of 20 s.
    return waitFor([&](const QJsonObject& e) { return e.value(QStringLiteral("event")).toString() == event; });
}

bool IsEvent(const QJsonObject& event, const char* name)
{
    return event.value(QStringLiteral("event")).toString() == QLatin1String(name);
}

WindowHandle PanelWindow(HostSession& host)
{
    return static_cast<WindowHandle>(host.waitForEvent(QStringLiteral("panel-window")).value(QStringLiteral("panelWindow")).toInteger());
}

WindowHandle HostWindow(HostSession& host)
{
    return static_cast<WindowHandle>(host.waitForEvent(QStringLiteral("ready")).value(QStringLiteral("hostWindow")).toInteger());
}

PanelReport Report(HostSession& host, WindowHandle hostWindow)
{
    host.send(QStringLiteral("post %1 2 %2").arg(UM_TEST_HOOK).arg(hostWindow));
    // The report is the copy-data event with kTestReportCode.
    const QJsonObject e = host.waitFor([](const QJsonObject& e) { return IsEvent(e, "copy-data") && e.value(QStringLiteral("code")).toInt() == kTestReportCode; });
    const QStringList parts = e.value(QStringLiteral("text")).toString().split(u'|');
    // With fewer than 8 fields, received stays false, so WaitForReport keeps polling.
    if (parts.size() < 8)
        return {};
    // Fields from the eighth onward are joined again, so a search text containing '|' survives:
    // "u|t|1|2|0|1|0|a|b" gives searchText "a|b".
    return {parts[0], parts[1], parts[2] == u"1", parts[3].toInt(), parts[4] == u"1", parts[5] == u"1", parts[6] == u"1", parts.mid(7).join(u'|'), true};
}

bool WaitForReport(HostSession& host, WindowHandle hostWindow, const std::function<bool(const PanelReport&)>& check)
{
    // Up to 200 reports, 100 ms apart, plus each report's own wait.
    for (int attempt = 0; attempt < 200; ++attempt) {
        const PanelReport report = Report(host, hostWindow);
        if (report.received && check(report))
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace blockdock::test
