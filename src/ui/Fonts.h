#pragma once

#include "DisplayScale.h"

#include <QFont>

namespace blockdock {

// One of the eight shared fonts in the Chinese UI face, for the process's display scale.
QFont UiFont(FontRole role);

// font made smaller by whole pixels, never below 11, until text is at most width pixels wide.
// The boxes of the fixed texts were measured for the design's face; the installed face may be
// wider.
QFont FittingFont(QFont font, const QString& text, int width);

} // namespace blockdock
