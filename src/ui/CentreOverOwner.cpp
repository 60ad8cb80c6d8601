#include "CentreOverOwner.h"

#include <QWidget>

namespace blockdock {

void CentreOverOwner(QWidget& dialog)
{
    const QWidget* parent = dialog.parentWidget();
    if (!parent)
        return;
    const QRect owner = parent->window()->geometry();
    const QSize room = owner.size() - dialog.size();
    dialog.move(owner.topLeft() + QPoint(room.width() / 2, room.height() / 2));
}

} // namespace blockdock
