#include "CentreOverOwner.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace blockdock {

void CentreOverOwner(QWidget& dialog)
{
    const QWidget* parent = dialog.parentWidget();
    if (!parent)
        return;
    const QRect owner = parent->window()->geometry();
    const QSize room = owner.size() - dialog.size();
    QPoint at = owner.topLeft() + QPoint(room.width() / 2, room.height() / 2);
    // A dialog larger than a panel near the screen's top or left edge would put its title band,
    // the only place to drag it by, off the screen.
    if (const QScreen* screen = parent->window()->screen()) {
        const QRect area = screen->availableGeometry();
        at = QPoint(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
    }
    dialog.move(at);
}

} // namespace blockdock
