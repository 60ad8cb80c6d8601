// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#pragma once
// The plugin's debug lines, off unless QT_LOGGING_RULES="blockdock.librecad.debug=true". They
// carry steady-clock times in ms, which bench/librecad reads.

#include <QLoggingCategory>

namespace blockdock::librecad {

Q_DECLARE_LOGGING_CATEGORY(lcPlugin)

double SteadyMs();

} // namespace blockdock::librecad
