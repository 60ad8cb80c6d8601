#include "SkinPopupDlg.h"

#include "CentreOverOwner.h"
#include "DisplayScale.h"
#include "controls/SkinColours.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace blockdock {

CSkinPopupDlg::CSkinPopupDlg(QWidget* owner, int width, int height, int dragBelow)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), dragBelow_(dragBelow), drag_(*this)
{
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFixedSize(Scaled(width), Scaled(height));
}

int CSkinPopupDlg::exec()
{
    CentreOverOwner(*this);
    return QDialog::exec();
}

void CSkinPopupDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CSkinPopupDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (at.y() < dragBelow_)
        drag_.start(event->globalPosition().toPoint());
    else
        leftPressed(at);
}

void CSkinPopupDlg::mouseMoveEvent(QMouseEvent* event)
{
    drag_.follow(*event);
    pointerMoved(event->position().toPoint());
}

void CSkinPopupDlg::mouseReleaseEvent(QMouseEvent*)
{
    drag_.finish();
}

void CSkinPopupDlg::leaveEvent(QEvent*)
{
    pointerMoved(QPoint(-1, -1));
}

void DrawChoiceBox(QPainter& painter, const QRect& box, bool hover)
{
    painter.setPen(hover ? skin::kAccentBlue : QColor(153, 153, 153));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void DrawDropArrow(QPainter& painter, QPoint left, QPoint right, QPoint bottom)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(left);
    triangle.lineTo(right);
    triangle.lineTo(bottom);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0x88, 0x88, 0x88));
    painter.restore();
}

} // namespace blockdock
