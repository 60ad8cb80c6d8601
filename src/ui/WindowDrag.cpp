/*
 * Asks the window system to move the window first; only when that fails does it track the pointer
 * itself, and follow and finish act on that case alone.
 */
#include "WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace blockdock {

void WindowDrag::start(const QPoint& pointer)
{
    QWindow* window = window_.windowHandle();
    if (window && window->startSystemMove())
        return;
    dragging_ = true;
    // Example: window at (100,50) and press at (130,60) give offset (30,10); the pointer at
    // (200,90) then puts the window at (170,80).
    offset_ = pointer - window_.pos();
    window_.grabMouse();
}

void WindowDrag::follow(const QMouseEvent& event)
{
    if (dragging_)
        window_.move(event.globalPosition().toPoint() - offset_);
}

void WindowDrag::finish()
{
    if (!dragging_)
        return;
    dragging_ = false;
    window_.releaseMouse();
}

} // namespace blockdock
