/*
 * Draws the program's push button in a numbered skin style and turns clicks into a command signal
 * carrying the button's id. Painting switches on the style number and combines a fill, an optional
 * frame or rounded box, an icon from the skin sheet and a caption fitted to the box; hover and
 * selection choose the colours and which sprite of the icon pair appears. A button disabled on its
 * own with a reason set still shows that reason as its tooltip and still emits command when a left
 * click is released inside it.
 */
#include "SkinButton.h"

#include "DisplayScale.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "SkinColours.h"
#include "SkinImages.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace blockdock {
namespace {

// The deeper blue of the rounded styles while they are lit or hovered.
const QColor kPressedBlue(1, 106, 195);

// One line of caption: centred both ways when leftFrom is negative, otherwise vertically centred
// from that design x. Where the face is too wide for the box the font is made smaller; a cut
// caption ends with an ellipsis where even that does not fit.
void DrawCaption(QPainter& p, const QRect& box, const QString& text, FontRole font, const QColor& colour,
    int leftFrom, bool cut)
{
    // leftFrom is in design units and is scaled before it indents the box.
    const QRect rect = leftFrom < 0 ? box : box.adjusted(Scaled(leftFrom), 0, 0, 0);
    p.setFont(FittingFont(UiFont(font), text, rect.width()));
    p.setPen(colour);
    // Eliding uses the metrics of the font already fitted above.
    const QString shown = cut ? p.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()) : text;
    p.drawText(rect, Qt::TextSingleLine | (leftFrom < 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter), shown);
}

// A rectangle with corners of 3 pixels, optionally outlined 1 pixel.
void RoundedBox(QPainter& p, const QRect& box, const QColor& fill, const QColor& outline = QColor())
{
    // save and restore keep the antialiasing, brush and pen from carrying over to later captions.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill);
    if (outline.isValid()) {
        p.setPen(QPen(outline, 1));
        // The half-pixel inset puts the 1-pixel pen on pixel centres, so the outline stays inside
        // the box.
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    } else {
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(box), 1.5, 1.5);
    }
    p.restore();
}

// A 1-pixel rectangle on a fill.
void FramedBox(QPainter& p, const QRect& box, const QColor& fill, const QColor& frame)
{
    p.fillRect(box, fill);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    // A 1-pixel drawRect covers one pixel more in each direction than its rectangle, so the
    // rectangle is shrunk by one to keep the frame inside box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

} // namespace

CSkinButton::CSkinButton(int id, int skinStyle, QWidget* parent) : QPushButton(parent), id_(id), skinStyle_(skinStyle)
{
    // Every pixel is painted here, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Normal clicks and the greyed release handled in event both end in command with the same id.
    connect(this, &QPushButton::clicked, this, [this] { emit command(id_); });
}

void CSkinButton::setSkinStyle(int skinStyle)
{
    skinStyle_ = skinStyle;
    update();
}

void CSkinButton::setSkinIcon(int x, int y, int n)
{
    icon_ = SpriteRect(x, y, n);
    update();
}

void CSkinButton::setSelected(bool selected)
{
    // An unchanged selection skips the repaint.
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void CSkinButton::setDisabledReason(const QString& reason)
{
    disabledReason_ = reason;
}

bool CSkinButton::event(QEvent* event)
{
    // WA_ForceDisabled is set only when the button itself was disabled; the parent check leaves a
    // button inside a disabled window fully inert, tooltip included.
    const bool greyed = !disabledReason_.isEmpty() && testAttribute(Qt::WA_ForceDisabled)
        && (!parentWidget() || parentWidget()->isEnabled());
    if (!greyed)
        return QPushButton::event(event);
    switch (event->type()) {
    case QEvent::ToolTip:
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), disabledReason_, this);
        return true;
    // Presses are swallowed so the greyed button never looks pushed; only a left release inside it
    // counts as the click.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && rect().contains(mouse->position().toPoint()))
            emit command(id_);
        return true;
    }
    default:
        return QPushButton::event(event);
    }
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // Repeated enter events do not repaint again.
    if (!hovered_) {
        hovered_ = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    hovered_ = false;
    update();
}

void CSkinButton::drawIcon(QPainter& painter, const QRect& target, bool swap) const
{
    if (icon_.isEmpty())
        return;
    // The second sprite starts one sprite width to the right of the first.
    DrawSkin(painter, target, swap ? icon_.translated(icon_.width(), 0) : icon_);
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    using namespace skin;
    QPainter p(this);
    const QRect box = rect();
    const QString caption = text();
    // lit, meaning hovered or selected, drives styles 11, 12 and 13.
    const bool lit = hovered_ || selected_;
    switch (skinStyle_) {
    // Icon-only styles on white or grey, showing the second sprite on hover.
    case 2:
    case 3:
        p.fillRect(box, skinStyle_ == 2 ? Qt::white : kStripGrey);
        drawIcon(p, box, hovered_);
        break;
    case 4: {
        // The blue look appears only while the button is lit and enabled; a disabled button shows
        // the second sprite and a light caption.
        const bool blue = lit && isEnabled();
        FramedBox(p, box, blue ? QColor(225, 240, 253) : Qt::white, blue ? kAccentBlue : QColor(183, 183, 183));
        drawIcon(p, QRect(Scaled(9), Scaled(5), Scaled(14), Scaled(14)), !isEnabled());
        DrawCaption(p, box, caption, FontNormal, isEnabled() ? kTextDark : kTextLight, 25, false);
        break;
    }
    case 6:
        p.fillRect(box, kAccentBlue);
        DrawCaption(p, box, caption, FontNormal, Qt::white, -1, false);
        break;
    case 7:
        FramedBox(p, box, kStripGrey, kTextLight);
        DrawCaption(p, box, caption, FontNormal, kTextDark, -1, false);
        break;
    case 8:
        p.fillRect(box, kStripGrey);
        DrawCaption(p, box, caption, FontNormal, hovered_ ? QColor(54, 108, 179) : kAccentBlue, 0, false);
        break;
    case 11: {
        p.fillRect(box, kStripGrey);
        const float s = CurrentDisplayScale().scaleFactor;
        // With a caption, the icon drops by the whole part of the scale times the scale: scale 1.5
        // gives 1 pixel, scale 2 gives 4.
        const int iconTop = caption.isEmpty() ? 0 : static_cast<int>(static_cast<float>(static_cast<int>(s)) * s);
        // An icon-only button swaps sprites on selection alone; with a caption, hover also swaps
        // them.
        drawIcon(p, QRect(0, iconTop, Scaled(15), Scaled(15)), caption.isEmpty() ? selected_ : lit);
        DrawCaption(p, box, caption, FontNormal, lit ? kAccentBlue : kTextDark, 22, true);
        break;
    }
    case 12:
    case 13:
        p.fillRect(box, Qt::white);
        RoundedBox(p, box, lit ? kPressedBlue : kAccentBlue);
        if (skinStyle_ == 12) {
            // The caption ends where the icon begins.
            drawIcon(p, QRect(Scaled(66), Scaled(6), Scaled(16), Scaled(16)), false);
            // The caption box ends at the icon's left edge, x 66 in design units.
            DrawCaption(p, QRect(box.left(), box.top(), Scaled(66) - box.left(), box.height()), caption, FontNormal, Qt::white, 13, true);
        } else {
            DrawCaption(p, box, caption, FontNormal, Qt::white, -1, true);
        }
        break;
    case 50:
    case 53:
        p.fillRect(box, Qt::white);
        RoundedBox(p, box, hovered_ ? kPressedBlue : kAccentBlue, kAccentBlue);
        // Style 53 differs from 50 only in its large font.
        DrawCaption(p, box, caption, skinStyle_ == 53 ? FontLarge : FontNormal, Qt::white, -1, true);
        break;
    case 51:
        p.fillRect(box, Qt::white);
        RoundedBox(p, box, hovered_ ? QColor(215, 217, 219) : kStripGrey, QColor(193, 193, 194));
        DrawCaption(p, box, caption, FontNormal, Qt::black, -1, true);
        break;
    case 54:
        p.fillRect(box, Qt::white);
        // A link look: the caption is underlined while hovered.
        DrawCaption(p, box, caption, hovered_ ? FontUnderline : FontNormal, QColor(0, 130, 240), -1, false);
        break;
    // Any other style number paints nothing here.
    default:
        break;
    }
}

} // namespace blockdock
