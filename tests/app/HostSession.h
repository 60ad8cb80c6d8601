#pragma once
// tinydraft-host running the real panel, for end-to-end tests: commands go to its stdin, its JSON
// lines are read back. Every session gets its own home and runtime folder.

#include "Message.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace blockdock::test {

// A value of the panel's settings (section [options]) in a session's home folder.
void WritePanelSetting(const QString& home, const QString& name, const QString& value);

class HostSession {
public:
    // With a display (":N"), the panel runs on that X server instead of offscreen. prepare runs
    // with the session's home folder before the host starts.
    explicit HostSession(const QStringList& hostArguments = {}, const QString& display = {},
                         const std::function<void(const QString& home)>& prepare = {});
    ~HostSession();

    void send(const QString& command);
    // The next event for which match is true; an empty object after timeoutMs or when the host
    // ended.
    QJsonObject waitFor(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 20000);
    QJsonObject waitForEvent(const QString& event);
    void start(const QStringList& hostArguments);

    QString home() const { return home_.path(); }
    QString runtimeDir() const { return home_.path() + QStringLiteral("/run/blockdock"); }
    QProcessEnvironment environment() const;
    QProcess& process() { return host_; }

private:
    QString display_;
    QTemporaryDir home_;
    QProcess host_;
    QByteArray buffer_;
};

bool IsEvent(const QJsonObject& event, const char* name);
// The panel's window, from the host's line about it.
WindowHandle PanelWindow(HostSession& host);
// The host's own window, from its first line.
WindowHandle HostWindow(HostSession& host);

struct PanelReport {
    QString userId;
    QString token;
    bool visible = false;
    int currentTab = -1;
    bool downloadButton = false;
    bool searching = false;
    bool tabsRebuildDue = false;
    QString searchText;
    bool received = false;
};

// Asks the test panel (through its hook) for its user, token, visibility, tab, whether it offers
// "下载图库", whether it is in search mode, whether a tab rebuild is due, and its search text.
PanelReport Report(HostSession& host, WindowHandle hostWindow);
// Polls the test panel's report until check accepts it, for up to 20 s.
bool WaitForReport(HostSession& host, WindowHandle hostWindow, const std::function<bool(const PanelReport&)>& check);

} // namespace blockdock::test
