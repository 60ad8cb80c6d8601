// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// Lines in LibreCAD's command line history. The plugin interface has no call for it, so the line
// goes to the public appendHistory slot of LibreCAD's command widget, found by its class name.

#include <QString>

class QWidget;

namespace blockdock::librecad {

// Also logged on standard error, so a failure leaves a trace without a window too.
void WriteCommandLine(QWidget* mainWindow, const QString& line);

} // namespace blockdock::librecad
