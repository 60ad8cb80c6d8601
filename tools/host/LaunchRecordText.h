#pragma once
// The panel's argument as tinydraft-host's options ask for it.

#include "HostOptions.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tinydraft {

// The launch record for hostWindow (built by the host library), the raw text of --raw-record, or
// nullopt with --no-record. --wrong-token changes the token's last character.
std::optional<QString> LaunchArgument(const HostOptions& options, std::uint64_t hostWindow);

} // namespace tinydraft
