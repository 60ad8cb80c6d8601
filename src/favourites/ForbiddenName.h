#pragma once
// Names the user types for folders and blocks that the favourites refuse.

#include "FavouritesDialogs.h"

#include <QString>

#include <optional>

namespace blockdock {

// True when text holds one of ? 、 \ / * " < > | % : ； ; & . 。 or the doubled "……" or "——".
// A single "…" or "—" is allowed; an empty text is not forbidden.
bool IsForbiddenName(const QString& text);

// What a name edit hands over: at most 50 characters (a pair of surrogates is never split), without
// the spaces before and after it. Inner spaces stay.
QString TypedName(const QString& typed);

// The answer of a name dialog to a name (as TypedName gives it) that goes no further than the
// dialog: nothing typed, the current name again (a rename's), or special characters. None when
// the name is to be sent.
std::optional<NameAnswer> AnswerBeforeSending(const QString& name, const QString& current = {});

} // namespace blockdock
