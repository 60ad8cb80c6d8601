#pragma once
// The host's life: its window and the panel (through the host library), stdin commands and the
// JSON lines it prints.

#include "HostCommand.h"
#include "HostOptions.h"

#include "blockdock/host.h"

#include <QJsonObject>
#include <QObject>
#include <QSocketNotifier>

namespace tinydraft {

class TinydraftHost : public QObject {
    Q_OBJECT
public:
    explicit TinydraftHost(HostOptions options);
    ~TinydraftHost() override;
    // Opens the window, starts the panel and reads stdin. False when the window cannot be opened.
    bool start();

private:
    static blockdock_host_callbacks Callbacks();
    void print(QJsonObject event);
    void startPanel(QJsonObject ready);
    void received(const blockdock_request& request);
    void answerSignIn(std::int64_t code, std::uint64_t panel);
    void readStdin();
    void runLine(const QString& line);
    void send(const QString& name, const HostCommand& command);
    void panelEnded(int exitCode, bool crashed);
    void finish(int exitCode);

    const HostOptions options_;
    blockdock_host* host_ = nullptr;
    std::unique_ptr<QSocketNotifier> linkNotifier_;
    QSocketNotifier stdinNotifier_;
    QByteArray stdinBuffer_;
    bool stdinClosed_ = false;
    bool panelRunning_ = false;
    bool finished_ = false;
};

} // namespace tinydraft
