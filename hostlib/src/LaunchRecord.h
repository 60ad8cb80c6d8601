#pragma once

#include "blockdock/host.h"

#include <string>

namespace blockdock::host {

// ,run flag="TOKEN" [search=".."] [class=".."] hwnd="N" [oper=".."]/.  -- every '<' of the
// record written as a comma and every '>' as a full stop, values XML-escaped and otherwise as given.
std::string LaunchRecord(const blockdock_host_launch& launch, std::uint64_t hostWindow);

} // namespace blockdock::host
