/*
 * Runs the host side of the host link as a Qt object. start opens the link and watches its
 * descriptor, and unless --no-start it launches the panel from the event loop. Library callbacks,
 * reached through the context pointer, turn events into JSON lines on stdout. Stdin is read in
 * chunks, split into lines and parsed with ParseHostCommand; each command is either answered
 * locally or sent through the library. panelRunning_, stdinClosed_ and finished_ decide when
 * finish ends the event loop, which happens at most once.
 */
#include "TinydraftHost.h"

#include "JsonLine.h"
#include "LaunchRecordText.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace tinydraft {

namespace {

QJsonValue json(std::uint64_t handle)
{
    return QJsonValue(static_cast<qint64>(handle));
}

// context is the this pointer that start stores in the callbacks.
TinydraftHost& self(void* context)
{
    return *static_cast<TinydraftHost*>(context);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// Stdin stays off until the host has printed ready, so no command runs before the link exists.
TinydraftHost::TinydraftHost(HostOptions options)
    : options_(std::move(options)), stdinNotifier_(STDIN_FILENO, QSocketNotifier::Read)
{
    stdinNotifier_.setEnabled(false);
    connect(&stdinNotifier_, &QSocketNotifier::activated, this, &TinydraftHost::readStdin);
}

TinydraftHost::~TinydraftHost()
{
    // The panel, if it runs, keeps running.
    blockdock_host_close(host_);
}

// The lambdas capture nothing, so they convert to the C function pointers the library takes. The
// caller must set context before opening the host.
blockdock_host_callbacks TinydraftHost::Callbacks()
{
    blockdock_host_callbacks c{};
    c.request = [](blockdock_host*, void* context, const blockdock_request* request) {
        self(context).received(*request);
    };
    c.message = [](blockdock_host*, void* context, uint32_t id, uint64_t wParam, int64_t lParam) {
        self(context).print({{"event", "message"},
                             {"id", qint64(id)},
                             {"wParam", qint64(wParam)},
                             {"lParam", qint64(lParam)}});
    };
    c.window_text = [](blockdock_host*, void* context, const char* text) {
        self(context).print({{"event", "window-text"}, {"text", QString::fromUtf8(text)}});
    };
    c.copy_data = [](blockdock_host*, void* context, uint64_t sender, uint32_t code, const char* text) {
        self(context).print({{"event", "copy-data"}, {"sender", json(sender)}, {"code", qint64(code)}, {"text", QString::fromUtf8(text)}});
        // Every copy-data message is answered with 0 after it is printed.
        return 0;
    };
    c.panel_window = [](blockdock_host*, void* context, uint64_t window) {
        self(context).print({{"event", "panel-window"}, {"panelWindow", json(window)}});
    };
    c.panel_exited = [](blockdock_host*, void* context, int exitCode, int crashed) {
        self(context).panelEnded(exitCode, crashed != 0);
    };
    c.log = [](blockdock_host*, void*, const char* line) { std::fprintf(stderr, "tinydraft-host: %s\n", line); };
    return c;
}

bool TinydraftHost::start()
{
    blockdock_host_callbacks callbacks = Callbacks();
    callbacks.context = this;
    host_ = blockdock_host_open(&callbacks, sizeof callbacks);
    if (!host_) {
        print({{"event", "error"}, {"message", QStringLiteral("cannot open the host window: %1").arg(text(std::strerror(errno)))}});
        return false;
    }
    // Each time the link's descriptor turns readable, the pending link traffic is handed to
    // blockdock_host_dispatch.
    linkNotifier_ = std::make_unique<QSocketNotifier>(blockdock_host_fd(host_), QSocketNotifier::Read);
    connect(linkNotifier_.get(), &QSocketNotifier::activated, this, [this] { blockdock_host_dispatch(host_); });

    const QJsonObject ready{{"event", "ready"},
                            {"hostWindow", json(blockdock_host_window(host_))},
                            {"runtimeDir", text(blockdock_host_runtime_dir(host_))}};
    if (options_.startPanel) {
        // From the event loop, so that a panel that cannot start ends the host like one that exits.
        QMetaObject::invokeMethod(
            this,
            [this, ready] {
                startPanel(ready);
                // If the start failed and that ended the host, stdin stays off.
                stdinNotifier_.setEnabled(!finished_);
            },
            Qt::QueuedConnection);
    } else {
        print(ready);
        // With no panel started, this looks up the already registered panel window before stdin is
        // enabled; its result is discarded.
        blockdock_host_panel_window(host_);
        stdinNotifier_.setEnabled(true);
    }
    return true;
}

void TinydraftHost::startPanel(QJsonObject ready)
{
    const auto argument = LaunchArgument(options_, blockdock_host_window(host_));
    ready.insert("panel", options_.panelPath);
    ready.insert("record", argument ? QJsonValue(*argument) : QJsonValue());
    print(ready);
    // The panel's stdout goes to our stderr, so stdout carries nothing but our JSON lines.
    const QByteArray program = options_.panelPath.toUtf8();
    const QByteArray record = argument.value_or(QString()).toUtf8();
    if (blockdock_host_start_panel_with(host_, program.constData(), argument ? record.constData() : nullptr,
                                        BLOCKDOCK_LAUNCH_STDOUT_TO_STDERR) != 0) {
        print({{"event", "error"}, {"message", QStringLiteral("cannot start the panel: %1").arg(text(blockdock_host_error(host_)))}});
        // Marked running only so that panelEnded gets past its guard and reports the failure as a
        // crash with exit code 1. Whether the host then ends follows panelEnded's rules.
        panelRunning_ = true;
        panelEnded(1, true);
        return;
    }
    panelRunning_ = true;
    print({{"event", "started"}, {"pid", blockdock_host_panel_pid(host_)}});
}

void TinydraftHost::print(QJsonObject event)
{
    const QByteArray line = JsonLine(event);
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // Flushed per event, so a reader on a pipe sees each line at once.
    std::fflush(stdout);
}

void TinydraftHost::received(const blockdock_request& request)
{
    print({{"event", "request"},
           {"code", qint64(request.code)},
           {"meaning", RequestMeaning(request.code)},
           {"panelWindow", json(request.panel_window)},
           {"hostText", text(request.host_text)}});
    // Only sign-in and feedback requests get an answer; other requests are just printed.
    if (request.code == BLOCKDOCK_REQUEST_SIGN_IN || request.code == BLOCKDOCK_REQUEST_FEEDBACK)
        answerSignIn(request.code, request.panel_window);
}

void TinydraftHost::answerSignIn(std::int64_t code, std::uint64_t panel)
{
    QJsonObject event{{"event", "sign-in-answer"}, {"code", qint64(code)}, {"panelWindow", json(panel)}};
    switch (options_.signIn) {
    case SignInAnswer::User:
        event.insert("answer", "user");
        event.insert("user", options_.user);
        // delivered is true when the library call returns 0.
        event.insert("delivered", blockdock_host_sign_in(host_, options_.user, options_.token.toUtf8().constData()) == 0);
        break;
    case SignInAnswer::Cancel:
        event.insert("answer", "cancel");
        event.insert("delivered", blockdock_host_cancel_sign_in(host_) == 0);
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
    // An interrupted read is not an end of input; the next notification retries the read.
    if (n < 0 && errno == EINTR)
        return;
    // End of input or a read error closes stdin for good. A last line without a newline still
    // runs, and the host ends at once only if no panel is running; otherwise it ends when
    // panelEnded sees the panel exit.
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
    // A chunk may hold several lines or part of one, and the remainder waits in stdinBuffer_ for
    // the next read. A CR before the newline is cut later by SplitLine.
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
        const std::uint64_t panel = blockdock_host_panel_window(host_);
        print({{"event", "alive"}, {"panelWindow", json(panel)}, {"alive", blockdock_host_is_window(host_, panel) != 0}});
    } else if (std::holds_alternative<HelpQuery>(command)) {
        print({{"event", "help"}, {"text", CommandHelp()}});
    } else if (std::holds_alternative<Quit>(command)) {
        finish(0);
    } else if (!std::holds_alternative<Nothing>(command)) {
        // The event's command field is the first word of the line as typed, e.g. "copydata" for
        // "copydata 412 x".
        send(line.trimmed().section(u' ', 0, 0), command);
    }
}

void TinydraftHost::send(const QString& name, const HostCommand& command)
{
    QJsonObject event{{"event", "sent"}, {"command", name}, {"panelWindow", json(blockdock_host_panel_window(host_))}};
    if (const auto* copy = std::get_if<CopyDataMessage>(&command)) {
        int result = 0;
        const bool delivered = blockdock_host_copy_data(host_, copy->code, copy->text.toUtf8().constData(), &result) == 0;
        event.insert("code", qint64(copy->code));
        event.insert("text", copy->text);
        event.insert("delivered", delivered);
        // result is null when the message was not delivered, otherwise whether the returned result
        // was non-zero.
        event.insert("result", delivered ? QJsonValue(result != 0) : QJsonValue());
    } else {
        blockdock::Message message;
        // A host command without its own lParam carries this host's window: "show" becomes
        // UM_HOST_COMMAND with code 1 and the window handle.
        if (const auto* host = std::get_if<HostCommandMessage>(&command))
            message = {blockdock::UM_HOST_COMMAND, host->code,
                       host->lParam.value_or(static_cast<std::int64_t>(blockdock_host_window(host_)))};
        else
            message = std::get<RawPost>(command).message;
        event.insert("id", qint64(message.id));
        event.insert("wParam", qint64(message.wParam));
        event.insert("lParam", qint64(message.lParam));
        event.insert("delivered", blockdock_host_post(host_, message.id, message.wParam, message.lParam) == 0);
    }
    print(event);
}

void TinydraftHost::panelEnded(int exitCode, bool crashed)
{
    // Reports each run once; a call with no panel running does nothing.
    if (!panelRunning_)
        return;
    panelRunning_ = false;
    print({{"event", "panel-exited"}, {"exitCode", exitCode}, {"crashed", crashed}});
    if (options_.exitWithPanel)
        finish(crashed ? 1 : exitCode);
    else if (stdinClosed_)
        finish(0);
}

void TinydraftHost::finish(int exitCode)
{
    // Only the first call prints exit and sets the loop's exit code. Later calls, e.g. quit after
    // the panel has already ended the host, do nothing.
    if (std::exchange(finished_, true))
        return;
    print({{"event", "exit"}, {"code", exitCode}});
    stdinNotifier_.setEnabled(false);
    QCoreApplication::exit(exitCode);
}

} // namespace tinydraft
