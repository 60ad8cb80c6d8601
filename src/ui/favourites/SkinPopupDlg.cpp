/*
 * Base for the favourites' pop-ups: a fixed-size, frameless, modal QDialog that subclasses fill
 * with skinned buttons and their own painting. Mouse input is split by dragBelow_: presses above
 * it go to the WindowDrag, and presses below it go to the virtual leftPressed hook. Every move
 * goes to both the drag and pointerMoved. The file also has two free drawing helpers for drop-down
 * choices.
 */
#include "SkinPopupDlg.h"

#include "CentreOverOwner.h"
#include "DesignRect.h"
#include "DisplayScale.h"
#include "controls/SkinButton.h"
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
    // Qt will not clear the background first, so a subclass's paint must cover the whole dialog.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive with no button held, so pointerMoved can drive hover effects.
    setMouseTracking(true);
    // Sizes are given in design units; the dialog's real size is fixed at their scaled values.
    setFixedSize(Scaled(width), Scaled(height));
}

CSkinButton* CSkinPopupDlg::addButton(int id, int skinStyle, const QString& text, const QRect& place)
{
    auto* button = new CSkinButton(id, skinStyle, this);
    button->setText(text);
    button->setGeometry(place);
    return button;
}

void CSkinPopupDlg::addCloseButton(int id, double fromRight, int top)
{
    auto* close = new CSkinButton(id, 3, this);
    close->setSkinIcon(160, 88, 16);
    close->setGeometry(LessDesign(width(), fromRight), Scaled(top), Scaled(16), Scaled(16));
    // The close button ends exec() with QDialog::Rejected, like any other reject.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

int CSkinPopupDlg::exec()
{
    // Centring happens at every run, after the size is fixed, so it uses the final size.
    CentreOverOwner(*this);
    return QDialog::exec();
}

void CSkinPopupDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Accepting and returning skips QDialog's handling, which would otherwise reject on Escape
        // and press the default button on Enter.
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
    // dragBelow_ is compared with raw dialog pixels, not scaled. For example, with dragBelow_ 30,
    // a press at y 12 starts a drag and one at y 40 goes to leftPressed.
    if (at.y() < dragBelow_)
        drag_.start(event->globalPosition().toPoint());
    else
        leftPressed(at);
}

void CSkinPopupDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Called for every move, with or without a drag in progress.
    drag_.follow(*event);
    pointerMoved(event->position().toPoint());
}

void CSkinPopupDlg::mouseReleaseEvent(QMouseEvent*)
{
    drag_.finish();
}

void CSkinPopupDlg::leaveEvent(QEvent*)
{
    // A point outside any content tells the subclass to drop its hover state.
    pointerMoved(QPoint(-1, -1));
}

void DrawChoiceBox(QPainter& painter, const QRect& box, bool hover)
{
    painter.setPen(hover ? skin::kAccentBlue : QColor(153, 153, 153));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen draws one pixel past the right and bottom edges, so shrinking by one keeps the
    // outline inside box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

void DrawDropArrow(QPainter& painter, QPoint left, QPoint right, QPoint bottom)
{
    // save and restore keep anti-aliasing from spilling into the caller's later drawing.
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
