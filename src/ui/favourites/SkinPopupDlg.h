#pragma once
// What the favourites' dialogs share: a frameless modal pop-up of a fixed size, centred over its
// owner when run, moved by a left press in its top band, deaf to Enter and Escape.

#include "WindowDrag.h"

#include <QDialog>

namespace blockdock {

class CSkinButton;

class CSkinPopupDlg : public QDialog {
    Q_OBJECT
public:
    // dragBelow: presses above this pixel row move the dialog.
    CSkinPopupDlg(QWidget* owner, int width, int height, int dragBelow);

    int exec() override;

protected:
    // A skinned text button at place, in dialog pixels.
    CSkinButton* addButton(int id, int skinStyle, const QString& text, const QRect& place);
    // The close sprite button, fromRight design units left of the right edge and top units down;
    // it rejects the dialog.
    void addCloseButton(int id, double fromRight, int top);

    // A left press below the drag band, in dialog pixels.
    virtual void leftPressed(const QPoint&) {}
    // The pointer moved over the dialog itself; outside when it left.
    virtual void pointerMoved(const QPoint&) {}

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int dragBelow_;
    WindowDrag drag_;
};

// The box of a drop-down choice, outlined grey or, under the pointer, blue.
void DrawChoiceBox(QPainter& painter, const QRect& box, bool hover);
// The grey drop-down triangle, anti-aliased, with the corners in pixels.
void DrawDropArrow(QPainter& painter, QPoint left, QPoint right, QPoint bottom);

} // namespace blockdock
