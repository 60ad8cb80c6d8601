// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// The LibreCAD plugin: its menu entry "Blockdock 图库" starts or shows the panel, and the panel's
// insert requests put blocks into the drawing open in LibreCAD.
//
// LibreCAD hands a plugin the drawing only inside execComm, for one run of its command, and
// wraps that run in one undo cycle. So the plugin does not keep a command running while the
// panel is open: each insert request runs the plugin's command anew (by triggering its own menu
// action), and that run loads the block, asks for the point and inserts, one undoable step.

#include "BlockInserter.h"
#include "PanelLink.h"

#include "qc_plugininterface.h"

#include <QObject>
#include <QPointer>

class QAction;

namespace blockdock::librecad {

class BlockdockPlugin : public QObject, QC_PluginInterface {
    Q_OBJECT
    Q_INTERFACES(QC_PluginInterface)
    Q_PLUGIN_METADATA(IID LC_DocumentInterface_iid FILE "blockdock.json")

public:
    BlockdockPlugin();
    ~BlockdockPlugin() override;

    QString name() const override;
    PluginCapabilities getCapabilities() const override;
    void execComm(Document_Interface* doc, QWidget* parent, QString cmd) override;

private:
    void insertRequested(const QString& path);
    void runPendingInsert();
    QAction* menuAction() const;

    PanelLink link_;
    BlockInserter inserter_;
    QPointer<QWidget> mainWindow_;
    QString pending_; // the block the next run of the command inserts
    bool inserting_ = false;
};

} // namespace blockdock::librecad
