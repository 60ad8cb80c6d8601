// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// Puts a block drawing into the drawing open in LibreCAD: the file becomes a block definition of
// that drawing, once per drawing window, and each insert of it is placed where the user points,
// at scale 1 and rotation 0.

#include "ReadProbe.h"

#include <QHash>
#include <QObject>
#include <QString>

class Document_Interface;
class QWidget;

namespace blockdock::librecad {

class BlockInserter : public QObject {
public:
    // Runs inside one execution of the plugin's command, so the insert is one undoable step.
    void insert(Document_Interface* doc, QWidget* mainWindow, const QString& path);

private:
    // The block's name in the drawing, loaded unless this drawing window has it; empty with the
    // reason in error when LibreCAD cannot read the file.
    QString definition(Document_Interface* doc, QObject* drawing, const QString& path, QString& error);

    QHash<QObject*, QHash<QString, QString>> loaded_; // drawing window -> block file -> block name
    ReadProbe probe_;
};

} // namespace blockdock::librecad
