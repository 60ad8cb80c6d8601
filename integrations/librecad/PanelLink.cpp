// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "PanelLink.h"

#include "HostSettings.h"

#include <QDebug>

#include <cerrno>
#include <cstring>

namespace blockdock::librecad {

namespace {

// Recovers the PanelLink that open() stored as callbacks.context, which the host library hands
// back to each callback.
PanelLink& self(void* context)
{
    return *static_cast<PanelLink*>(context);
}

} // namespace

PanelLink::PanelLink(QObject* parent) : QObject(parent) {}

PanelLink::~PanelLink()
{
    // The notifier goes before the host is closed, so no later readability signal can reach
    // blockdock_host_dispatch with a closed host_.
    notifier_.reset();
    blockdock_host_close(host_);
}

bool PanelLink::open(QString& error)
{
    // Repeated calls reuse the existing link and leave error untouched; only the first call
    // registers the callbacks.
    if (host_)
        return true;
    blockdock_host_callbacks callbacks{};
    callbacks.context = this;
    // The lambdas capture nothing, so they convert to plain function pointers; they reach the
    // PanelLink only through context.
    callbacks.insert = [](blockdock_host*, void* context, const blockdock_request* request) {
        emit self(context).insertRequested(QString::fromUtf8(request->host_text));
    };
    callbacks.sign_in = [](blockdock_host*, void* context, const blockdock_request*) { self(context).answerSignIn(); };
    // A clean exit with code 0 stays silent; a crash or a nonzero code emits a note showing the
    // crash text or the code.
    callbacks.panel_exited = [](blockdock_host*, void* context, int exitCode, int crashed) {
        if (crashed || exitCode != 0)
            emit self(context).note(QStringLiteral("Blockdock 图库意外退出（%1）").arg(crashed ? QStringLiteral("崩溃") : QString::number(exitCode)));
    };
    callbacks.log = [](blockdock_host*, void*, const char* line) { qWarning().noquote() << "blockdock-librecad:" << line; };
    host_ = blockdock_host_open(&callbacks, sizeof callbacks);
    if (!host_) {
        // errno is read right after the failed open, before another call could overwrite it.
        error = QStringLiteral("无法打开与图库的连接：%1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Watches the link's descriptor; each time it becomes readable, dispatch runs inside
    // LibreCAD's event loop, and that is where the callbacks above fire.
    notifier_ = std::make_unique<QSocketNotifier>(blockdock_host_fd(host_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { blockdock_host_dispatch(host_); });
    return true;
}

bool PanelLink::showPanel(QString& error)
{
    if (!open(error))
        return false;
    // Three cases. A panel with a window is sent the show command, and if that fails a new panel
    // is started. A panel with a pid but no window yet is left to finish starting. Otherwise a
    // panel is started.
    if (blockdock_host_panel_window(host_) != 0) {
        // Command 1 also makes this LibreCAD the panel's host, should another one have had it.
        if (blockdock_host_command(host_, BLOCKDOCK_COMMAND_SHOW) == 0)
            return true;
    } else if (blockdock_host_panel_pid(host_) != 0) {
        return true; // started and not yet up: its window comes by itself
    }
    const QByteArray panel = qgetenv("BLOCKDOCK_PANEL");
    blockdock_host_launch launch{};
    // An unset or empty BLOCKDOCK_PANEL passes nullptr, leaving the choice of program to the host
    // library.
    launch.panel = panel.isEmpty() ? nullptr : panel.constData();
    if (blockdock_host_start_panel(host_, &launch) == 0)
        return true;
    error = QStringLiteral("无法启动 Blockdock 图库：%1").arg(QString::fromUtf8(blockdock_host_error(host_)));
    return false;
}

void PanelLink::endPanel()
{
    // Acts only on an open link whose panel has a window; otherwise it does nothing.
    if (host_ && blockdock_host_panel_window(host_) != 0)
        blockdock_host_end_panel(host_, 0);
}

void PanelLink::answerSignIn()
{
    const QString settings = PanelSettingsPath();
    if (const auto user = ReadHostUser(settings)) {
        // The temporary UTF-8 array lives until the end of the full expression, so the token
        // pointer stays valid for the whole sign_in call.
        if (blockdock_host_sign_in(host_, user->user, user->token.toUtf8().constData()) == 0)
            emit note(QStringLiteral("Blockdock 图库：已登录用户 %1").arg(user->user));
        else
            emit note(QStringLiteral("Blockdock 图库：登录失败：%1").arg(QString::fromUtf8(blockdock_host_error(host_))));
        return;
    }
    // Without a user the panel goes on signed out.
    blockdock_host_cancel_sign_in(host_);
    // The note names the settings path that was read, so the user can see which file lacked the
    // [host] entries.
    emit note(QStringLiteral("Blockdock 图库：%1 的 [host] 节没有用户（user=、token=），图库以未登录状态运行").arg(settings));
}

} // namespace blockdock::librecad
