#pragma once

#include <QString>

namespace blockdock {

// Opens an http or https address in the user's browser. Anything else is refused and traced.
bool OpenAddress(const QString& address);

} // namespace blockdock
