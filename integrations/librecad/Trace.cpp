// SPDX-License-Identifier: GPL-2.0-or-later (see COPYING beside this file)
#include "Trace.h"

#include <chrono>

namespace blockdock::librecad {

Q_LOGGING_CATEGORY(lcPlugin, "blockdock.librecad", QtInfoMsg)

double SteadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace blockdock::librecad
