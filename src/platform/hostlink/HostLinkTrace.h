#pragma once
// Traces of the host link, off unless enabled: QT_LOGGING_RULES="blockdock.hostlink.debug=true".
// Warnings (a foreign peer, a bad frame) are on by default.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcHostLink)
