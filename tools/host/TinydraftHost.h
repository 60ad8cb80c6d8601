#pragma once
// The host's life: its window, the panel process, stdin commands and the JSON lines it prints.

#include "HostCommand.h"
#include "HostOptions.h"

#include "hostlink/HostLink.h"
#include "hostlink/HostLinkWindow.h"

#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>
#include <mutex>

namespace tinydraft {

class TinydraftHost : public QObject {
    Q_OBJECT
public:
    TinydraftHost(HostOptions options, QString runtimeDir, QString launchToken);
    ~TinydraftHost() override;
    // Opens the window, starts the panel and reads stdin. False when the window cannot be opened.
    bool start();

private:
    void print(QJsonObject event);
    void received(const blockdock::Message& message, const QString& hostText);
    void answerSignIn(std::int64_t code, blockdock::WindowHandle panel);
    void readStdin();
    void runLine(const QString& line);
    void send(const QString& name, const HostCommand& command);
    blockdock::WindowHandle panelWindow();
    void adoptPanelWindow(blockdock::WindowHandle window);
    void lookForPanelWindow();
    void panelEnded(int exitCode, bool crashed);
    void finish(int exitCode);

    const HostOptions options_;
    const QString folder_;
    const QString launchToken_;
    std::unique_ptr<blockdock::HostLinkWindow> window_;
    std::unique_ptr<blockdock::HostLink> link_;
    QProcess panel_;
    bool panelRunning_ = false;
    QTimer panelLookup_;
    blockdock::WindowHandle panelWindow_ = 0;
    QSocketNotifier stdinNotifier_;
    QByteArray stdinBuffer_;
    bool stdinClosed_ = false;
    std::mutex textMutex_;
    QString hostText_; // set by the panel on a link thread
};

} // namespace tinydraft
