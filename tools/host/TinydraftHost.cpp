#include "TinydraftHost.h"

#include "JsonLine.h"
#include "LaunchRecordText.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <cstdio>
#include <unistd.h>

namespace tinydraft {

using blockdock::Message;
using blockdock::UM_HOST_COMMAND;
using blockdock::UM_HOST_REQUEST;
using blockdock::WindowHandle;

namespace {

const QString PanelAlias = QStringLiteral("panel");

QJsonValue json(WindowHandle handle)
{
    return QJsonValue(static_cast<qint64>(handle));
}

} // namespace

TinydraftHost::TinydraftHost(HostOptions options, QString runtimeDir, QString launchToken)
    : options_(std::move(options)),
      folder_(std::move(runtimeDir)),
      launchToken_(std::move(launchToken)),
      stdinNotifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    stdinNotifier_.setEnabled(false);
    connect(&stdinNotifier_, &QSocketNotifier::activated, this, &TinydraftHost::readStdin);
    panelLookup_.setInterval(50);
    connect(&panelLookup_, &QTimer::timeout, this, &TinydraftHost::lookForPanelWindow);
    // The panel's stdout goes to our stderr, so stdout carries nothing but our JSON lines.
    panel_.setProcessChannelMode(QProcess::ForwardedChannels);
    panel_.setChildProcessModifier([] { ::dup2(STDERR_FILENO, STDOUT_FILENO); });
    connect(&panel_, &QProcess::started, this,
            [this] { print({{"event", "started"}, {"pid", static_cast<qint64>(panel_.processId())}}); });
    connect(&panel_, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { panelEnded(exitCode, status == QProcess::CrashExit); });
    connect(&panel_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            print({{"event", "error"}, {"message", QStringLiteral("cannot start the panel: %1").arg(panel_.errorString())}});
            panelEnded(1, true);
        }
    });
}

TinydraftHost::~TinydraftHost()
{
    // First, so no link thread is inside a handler while the members it uses go away.
    window_.reset();
}

bool TinydraftHost::start()
{
    blockdock::HostLinkHandlers handlers;
    handlers.textSet = [this](const QString& text) {
        {
            const std::lock_guard lock(textMutex_);
            hostText_ = text;
        }
        QMetaObject::invokeMethod(this, [this, text] { print({{"event", "window-text"}, {"text", text}}); },
                                  Qt::QueuedConnection);
    };
    handlers.posted = [this](const Message& message) {
        QString text;
        {
            const std::lock_guard lock(textMutex_);
            text = hostText_;
        }
        QMetaObject::invokeMethod(this, [this, message, text] { received(message, text); }, Qt::QueuedConnection);
    };
    handlers.copyData = [this](WindowHandle sender, std::uint32_t code, const QString& text) {
        QMetaObject::invokeMethod(
            this,
            [this, sender, code, text] {
                print({{"event", "copy-data"}, {"sender", json(sender)}, {"code", qint64(code)}, {"text", text}});
            },
            Qt::QueuedConnection);
        return false;
    };
    window_ = blockdock::HostLinkWindow::open(folder_, std::move(handlers));
    if (!window_) {
        print({{"event", "error"}, {"message", QStringLiteral("cannot open the host window in %1").arg(folder_)}});
        return false;
    }
    link_ = std::make_unique<blockdock::HostLink>(folder_, window_->handle());

    QJsonObject ready{{"event", "ready"}, {"hostWindow", json(window_->handle())}, {"runtimeDir", folder_}};
    if (options_.startPanel) {
        const auto argument = LaunchArgument(options_, window_->handle(), launchToken_);
        ready.insert("panel", options_.panelPath);
        ready.insert("record", argument ? QJsonValue(*argument) : QJsonValue());
        print(ready);
        panelRunning_ = true;
        panelLookup_.start();
        panel_.start(options_.panelPath, argument ? QStringList{*argument} : QStringList{});
    } else {
        print(ready);
        lookForPanelWindow();
    }
    stdinNotifier_.setEnabled(true);
    return true;
}

void TinydraftHost::print(QJsonObject event)
{
    const QByteArray line = JsonLine(event);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void TinydraftHost::received(const Message& message, const QString& hostText)
{
    if (message.id != UM_HOST_REQUEST) {
        print({{"event", "message"},
               {"id", qint64(message.id)},
               {"wParam", qint64(message.wParam)},
               {"lParam", qint64(message.lParam)},
               {"hostText", hostText}});
        return;
    }
    const WindowHandle panel = message.wParam;
    adoptPanelWindow(panel);
    print({{"event", "request"},
           {"code", qint64(message.lParam)},
           {"meaning", RequestMeaning(message.lParam)},
           {"panelWindow", json(panel)},
           {"hostText", hostText}});
    if (message.lParam == 12 || message.lParam == 13)
        answerSignIn(message.lParam, panel);
}

void TinydraftHost::answerSignIn(std::int64_t code, WindowHandle panel)
{
    QJsonObject event{{"event", "sign-in-answer"}, {"code", qint64(code)}, {"panelWindow", json(panel)}};
    switch (options_.signIn) {
    case SignInAnswer::User: {
        const auto result = link_->sendCopyData(panel, 416, QString::number(options_.user) + "&^&" + options_.token);
        event.insert("answer", "user");
        event.insert("user", options_.user);
        event.insert("delivered", result.has_value());
        break;
    }
    case SignInAnswer::Cancel:
        event.insert("answer", "cancel");
        event.insert("delivered", link_->post(panel, Message{UM_HOST_COMMAND, 5, -1}));
        break;
    case SignInAnswer::Ignore:
        event.insert("answer", "ignore");
        break;
    }
    print(event);
}

void TinydraftHost::readStdin()
{
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
        return;
    if (n <= 0) {
        stdinNotifier_.setEnabled(false);
        stdinClosed_ = true;
        if (!stdinBuffer_.isEmpty())
            runLine(QString::fromUtf8(std::exchange(stdinBuffer_, {})));
        if (!panelRunning_)
            finish(0);
        return;
    }
    stdinBuffer_.append(chunk, n);
    qsizetype newline;
    while ((newline = stdinBuffer_.indexOf('\n')) >= 0) {
        const QByteArray line = stdinBuffer_.left(newline);
        stdinBuffer_.remove(0, newline + 1);
        runLine(QString::fromUtf8(line));
    }
}

void TinydraftHost::runLine(const QString& line)
{
    const HostCommand command = ParseHostCommand(line);
    if (const auto* error = std::get_if<CommandError>(&command)) {
        print({{"event", "error"}, {"message", error->message}});
    } else if (std::holds_alternative<AliveQuery>(command)) {
        const WindowHandle panel = panelWindow();
        print({{"event", "alive"}, {"panelWindow", json(panel)}, {"alive", link_->isWindow(panel)}});
    } else if (std::holds_alternative<HelpQuery>(command)) {
        print({{"event", "help"}, {"text", CommandHelp()}});
    } else if (std::holds_alternative<Quit>(command)) {
        finish(0);
    } else if (!std::holds_alternative<Nothing>(command)) {
        send(line.trimmed().section(u' ', 0, 0), command);
    }
}

void TinydraftHost::send(const QString& name, const HostCommand& command)
{
    const WindowHandle panel = panelWindow();
    QJsonObject event{{"event", "sent"}, {"command", name}, {"panelWindow", json(panel)}};
    if (const auto* copy = std::get_if<CopyDataMessage>(&command)) {
        const auto result = link_->sendCopyData(panel, copy->code, copy->text);
        event.insert("code", qint64(copy->code));
        event.insert("text", copy->text);
        event.insert("delivered", result.has_value());
        event.insert("result", result ? QJsonValue(*result) : QJsonValue());
    } else {
        Message message;
        if (const auto* host = std::get_if<HostCommandMessage>(&command))
            message = Message{UM_HOST_COMMAND, host->code,
                              host->lParam.value_or(static_cast<std::int64_t>(window_->handle()))};
        else
            message = std::get<RawPost>(command).message;
        event.insert("id", qint64(message.id));
        event.insert("wParam", qint64(message.wParam));
        event.insert("lParam", qint64(message.lParam));
        event.insert("delivered", link_->post(panel, message));
    }
    print(event);
}

WindowHandle TinydraftHost::panelWindow()
{
    if (panelWindow_ != 0 && link_->isWindow(panelWindow_))
        return panelWindow_;
    adoptPanelWindow(link_->findWindow(PanelAlias));
    return panelWindow_;
}

void TinydraftHost::adoptPanelWindow(WindowHandle window)
{
    if (window == 0 || window == panelWindow_)
        return;
    panelWindow_ = window;
    panelLookup_.stop();
    print({{"event", "panel-window"}, {"panelWindow", json(window)}});
}

void TinydraftHost::lookForPanelWindow()
{
    adoptPanelWindow(link_->findWindow(PanelAlias));
}

void TinydraftHost::panelEnded(int exitCode, bool crashed)
{
    if (!panelRunning_)
        return;
    panelRunning_ = false;
    panelLookup_.stop();
    print({{"event", "panel-exited"}, {"exitCode", exitCode}, {"crashed", crashed}});
    if (options_.exitWithPanel)
        finish(crashed ? 1 : exitCode);
    else if (stdinClosed_)
        finish(0);
}

void TinydraftHost::finish(int exitCode)
{
    print({{"event", "exit"}, {"code", exitCode}});
    if (panelRunning_) {
        // Leave the panel running: skip QProcess's clean-up, which would kill it.
        window_.reset();
        std::fflush(stdout);
        ::_exit(exitCode);
    }
    QCoreApplication::exit(exitCode);
}

} // namespace tinydraft
