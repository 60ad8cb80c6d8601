// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// LibreCAD's end of the host link, on the host library: its window, the panel it starts or
// shows, the panel's requests brought into LibreCAD's event loop.

#include "blockdock/host.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace blockdock::librecad {

class PanelLink : public QObject {
    Q_OBJECT
public:
    explicit PanelLink(QObject* parent = nullptr);
    // Closes this host's window; the panel, if still running, keeps running.
    ~PanelLink() override;

    // Starts the panel (BLOCKDOCK_PANEL names the program, else the installed one), or shows the
    // running panel with this LibreCAD as its host. False with the reason in error.
    bool showPanel(QString& error);
    // Ends the panel the way the host link does (host command 2) without waiting for it.
    void endPanel();

signals:
    // The panel asks to insert the block at path. Emitted inside the link's dispatch: receivers
    // connect queued, so LibreCAD's work runs after the link has handled the request.
    void insertRequested(const QString& path);
    // A line for LibreCAD's command line.
    void note(const QString& line);

private:
    bool open(QString& error);
    void answerSignIn();

    blockdock_host* host_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace blockdock::librecad
