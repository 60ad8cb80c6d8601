#include "HostLinkTrace.h"

// Warnings are on by default; debug and info are off.
Q_LOGGING_CATEGORY(lcHostLink, "blockdock.hostlink", QtWarningMsg)
