// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "BlockdockPlugin.h"

#include "CommandLine.h"
#include "Trace.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace blockdock::librecad {

namespace {

const QString MenuEntry = QStringLiteral("Blockdock 图库");

} // namespace

BlockdockPlugin::BlockdockPlugin()
{
    connect(&link_, &PanelLink::insertRequested, this, &BlockdockPlugin::insertRequested, Qt::QueuedConnection);
    connect(&link_, &PanelLink::note, this, [this](const QString& line) { WriteCommandLine(mainWindow_, line); });
    // LibreCAD is leaving: the panel goes with it.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { link_.endPanel(); });
}

BlockdockPlugin::~BlockdockPlugin() = default;

QString BlockdockPlugin::name() const
{
    return MenuEntry;
}

PluginCapabilities BlockdockPlugin::getCapabilities() const
{
    PluginCapabilities capabilities;
    capabilities.menuEntryPoints << PluginMenuLocation(QStringLiteral("plugins_menu"), MenuEntry);
    return capabilities;
}

void BlockdockPlugin::execComm(Document_Interface* doc, QWidget* parent, QString)
{
    mainWindow_ = parent;
    if (pending_.isEmpty() || inserting_) {
        QString error;
        if (!link_.showPanel(error))
            WriteCommandLine(parent, error);
        return;
    }
    inserting_ = true;
    inserter_.insert(doc, parent, std::exchange(pending_, {}));
    inserting_ = false;
    // A request that came while the user was pointing runs now.
    if (!pending_.isEmpty())
        QTimer::singleShot(0, this, &BlockdockPlugin::runPendingInsert);
}

void BlockdockPlugin::insertRequested(const QString& path)
{
    qCDebug(lcPlugin, "insert request at %.3f", SteadyMs());
    // The newest request wins over one still waiting.
    pending_ = path;
    if (!inserting_)
        runPendingInsert();
}

void BlockdockPlugin::runPendingInsert()
{
    if (pending_.isEmpty() || inserting_)
        return;
    QAction* action = menuAction();
    if (!action || !action->isEnabled()) {
        WriteCommandLine(mainWindow_, QStringLiteral("Blockdock：没有打开的图纸，未插入 %1").arg(std::exchange(pending_, {})));
        return;
    }
    // LibreCAD runs the command with the current drawing, which then inserts the pending block.
    action->trigger();
    if (!pending_.isEmpty() && !inserting_)
        WriteCommandLine(mainWindow_, QStringLiteral("Blockdock：LibreCAD 没有运行插入命令，未插入 %1").arg(std::exchange(pending_, {})));
}

QAction* BlockdockPlugin::menuAction() const
{
    // LibreCAD makes the menu entry's action a child of the plugin.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->data().toString() == MenuEntry)
            return action;
    }
    return nullptr;
}

} // namespace blockdock::librecad
