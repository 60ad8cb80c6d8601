#include "Trace.h"

// Warnings and above are on by default; debug and info are off.
Q_LOGGING_CATEGORY(lcBlockdock, "blockdock", QtWarningMsg)
