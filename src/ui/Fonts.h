#pragma once

#include "DisplayScale.h"

#include <QFont>

namespace blockdock {

// One of the eight shared fonts in the Chinese UI face, for the process's display scale.
QFont UiFont(FontRole role);

} // namespace blockdock
