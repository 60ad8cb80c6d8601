// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// Asks blockdock-librecad-probe, in a process of its own, whether LibreCAD can read a drawing
// (see DrawingProbe.cpp for why the plugin never hands LibreCAD one it cannot).

#include <QDateTime>
#include <QHash>
#include <QString>

namespace blockdock::librecad {

class ReadProbe {
public:
    // Empty when LibreCAD reads the drawing and finds something to insert; else why not. The
    // answer is kept for the file while its size and time stay: a block used in several
    // drawings is checked once.
    QString whyUnreadable(const QString& path);

private:
    struct Answer {
        qint64 size = -1;
        QDateTime modified;
        QString why;
    };
    QHash<QString, Answer> answers_;
};

} // namespace blockdock::librecad
