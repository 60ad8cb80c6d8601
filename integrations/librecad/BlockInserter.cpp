// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "BlockInserter.h"

#include "CommandLine.h"
#include "ImportMessageBoxes.h"
#include "ReadProbe.h"
#include "Trace.h"

#include "document_interface.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>


namespace blockdock::librecad {

namespace {

// The drawing window LibreCAD hands the plugin's command: its MDI area's current window.
QObject* CurrentDrawing(QWidget* mainWindow)
{
    // Without a main window or MDI area the drawing is null, and definition then caches under the
    // null key with no cleanup connection.
    auto* area = mainWindow ? mainWindow->findChild<QMdiArea*>() : nullptr;
    return area ? area->currentSubWindow() : nullptr;
}

// simplified also collapses runs of spaces and trims, so "a\n  b " becomes "a b".
QString OneLine(QString text)
{
    return text.replace(u'\n', u' ').simplified();
}

} // namespace

void BlockInserter::insert(Document_Interface* doc, QWidget* mainWindow, const QString& path)
{
    // completeBaseName drops only the last suffix: "/x/door.v2.dxf" gives "door.v2".
    const QString title = QFileInfo(path).completeBaseName();
    QString error;
    const QString name = definition(doc, CurrentDrawing(mainWindow), path, error);
    if (name.isEmpty()) {
        WriteCommandLine(mainWindow, QStringLiteral("Blockdock：无法插入「%1」：%2（%3）").arg(title, error, path));
        return;
    }
    qCDebug(lcPlugin, "definition %s ready at %.3f", qUtf8Printable(name), SteadyMs());
    WriteCommandLine(mainWindow, QStringLiteral("Blockdock：指定「%1」的插入点（右键取消）").arg(title));
    QPointF point;
    // A false result is taken as the user cancelling, and nothing is inserted.
    if (!doc->getPoint(&point, QStringLiteral("指定「%1」的插入点").arg(title))) {
        WriteCommandLine(mainWindow, QStringLiteral("Blockdock：已取消插入「%1」").arg(title));
        return;
    }
    doc->addInsert(name, point, QPointF(1.0, 1.0), 0.0);
    WriteCommandLine(mainWindow, QStringLiteral("Blockdock：已插入「%1」于 %2, %3")
                                     .arg(title, doc->realToStr(point.x()), doc->realToStr(point.y())));
}

QString BlockInserter::definition(Document_Interface* doc, QObject* drawing, const QString& path, QString& error)
{
    // operator[] creates the drawing's entry on first use; the destroyed handler removes it, so a
    // new window at the same address starts empty.
    auto& blocks = loaded_[drawing];
    if (drawing && blocks.isEmpty())
        connect(drawing, &QObject::destroyed, this, [this, drawing] { loaded_.remove(drawing); });
    const QString known = blocks.value(path);
    // The user may have purged it since: then it is loaded again.
    if (!known.isEmpty() && doc->getAllBlocks().contains(known))
        return known;

    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        error = QStringLiteral("找不到图块文件");
        return {};
    }
    // An empty reason from the probe means the file reads; any text is returned as the error.
    error = probe_.whyUnreadable(path);
    qCDebug(lcPlugin, "read checked at %.3f", SteadyMs());
    if (!error.isEmpty())
        return {};
    // Created before the load so texts() can hold the boxes that load raises.
    ImportMessageBoxes boxes;
    const QString name = doc->addBlockfromFromdisk(path);
    if (name.isEmpty()) {
        // Read by the probe but not by LibreCAD: the last box says why.
        error = boxes.texts().isEmpty() ? QStringLiteral("LibreCAD 无法读取此文件") : OneLine(boxes.texts().last());
        return {};
    }
    // Only successful loads are cached, so a failing file is probed again each time.
    blocks.insert(path, name);
    return name;
}

} // namespace blockdock::librecad
