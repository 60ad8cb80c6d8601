#pragma once
// The launch record as the host writes it on the panel's command line.

#include "HostOptions.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tinydraft {

// The panel's one argument, or nullopt when the panel starts without one (--no-record).
// A built record reads ,run flag="TOKEN" ... hwnd="N" .../. : each '<' written as a comma and
// each '>' as a full stop. Values are written as given (a full stop in one stays a full stop).
std::optional<QString> LaunchArgument(const HostOptions& options, std::uint64_t hostWindow, const QString& launchToken);

} // namespace tinydraft
