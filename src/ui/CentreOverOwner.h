#pragma once
// Places a frameless dialog exactly over the middle of its owner's window. Qt's own placement
// allows for a window-manager frame that such a dialog does not have, and leaves it some 40
// pixels above and 10 pixels left of the middle.

class QWidget;

namespace blockdock {

// Moves dialog, at its final size, so that its centre is the centre of the window of its parent
// widget, but never above or left of the screen's free area; a dialog without a parent is left where it is.
void CentreOverOwner(QWidget& dialog);

} // namespace blockdock
