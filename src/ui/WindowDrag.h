#pragma once
// Moves a frameless top-level window with the pointer: through the window manager when there is
// one, otherwise by following the pointer itself until the button is released.

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace blockdock {

class WindowDrag {
public:
    explicit WindowDrag(QWidget& window) : window_(window) {}

    // On a left press that should move the window, with the pointer's global position.
    void start(const QPoint& pointer);
    // From the window's mouse move and release handlers; nothing happens unless a drag of this
    // kind runs.
    void follow(const QMouseEvent& event);
    void finish();

private:
    QWidget& window_;
    bool dragging_ = false;
    QPoint offset_;
};

} // namespace blockdock
