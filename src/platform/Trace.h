#pragma once
// Debug traces go to the category "blockdock", off unless enabled, for example with
// QT_LOGGING_RULES="blockdock.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBlockdock)
