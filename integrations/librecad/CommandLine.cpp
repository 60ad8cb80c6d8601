// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "CommandLine.h"

#include <QDebug>
#include <QWidget>

namespace blockdock::librecad {

void WriteCommandLine(QWidget* mainWindow, const QString& line)
{
    qInfo().noquote() << "blockdock-librecad:" << line;
    if (!mainWindow)
        return;
    // The search walks all descendants and stops at the first QG_CommandWidget. When there is
    // none, the line only reaches the log written above.
    for (QWidget* widget : mainWindow->findChildren<QWidget*>()) {
        if (qstrcmp(widget->metaObject()->className(), "QG_CommandWidget") == 0) {
            QMetaObject::invokeMethod(widget, "appendHistory", Q_ARG(QString, line));
            return;
        }
    }
}

} // namespace blockdock::librecad
