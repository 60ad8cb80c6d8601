#pragma once
// Names the user types for folders and blocks that the favourites refuse.

#include <QString>

namespace blockdock {

// True when text holds one of ? 、 \ / * " < > | % : ； ; & . 。 or the doubled "……" or "——".
// A single "…" or "—" is allowed; an empty text is not forbidden.
bool IsForbiddenName(const QString& text);

// What a name edit hands over: at most 50 characters (a pair of surrogates is never split), without
// the spaces before and after it. Inner spaces stay.
QString TypedName(const QString& typed);

} // namespace blockdock
