/*
 * Paints a rounded track and, over it, a rounded bar whose width is position times width divided
 * by maximum, in colours set by setColours; SetPos repaints at once, while setRange and setColours
 * schedule a repaint.
 */
#include "ProgressCtrlOwner.h"

#include <QPainter>

namespace blockdock {

CProgressCtrlOwner::CProgressCtrlOwner(QWidget* parent) : QWidget(parent)
{
    // paintEvent covers every pixel, starting with a white fill, so nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int CProgressCtrlOwner::SetPos(int p)
{
    if (p < minimum_ || p > maximum_)
        return -1;
    // The range check keeps p between two int16 bounds, so the narrowing keeps its value.
    position_ = static_cast<int16_t>(p);
    repaint();
    return 0;
}

void CProgressCtrlOwner::setRange(int16_t minimum, int16_t maximum)
{
    // The stored position is not checked against the new range.
    minimum_ = minimum;
    maximum_ = maximum;
    update();
}

void CProgressCtrlOwner::setColours(const QColor& bar, const QColor& track, const QColor& border)
{
    bar_ = bar;
    track_ = track;
    border_ = border;
    update();
}

void CProgressCtrlOwner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border_, 1));
    const auto rounded = [&p](const QRectF& box, const QColor& fill) {
        p.setBrush(fill);
        // The half-pixel inset puts the 1-pixel border on pixel centres; the corners have radius
        // 3.5.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    };
    rounded(rect(), track_);
    // Width 200, position 30, maximum 100 gives a 60-pixel bar; a maximum of 0 or less, or a
    // negative position, gives no bar.
    const int filled = maximum_ > 0 ? width() * position_ / maximum_ : 0;
    if (filled > 0)
        rounded(QRectF(0, 0, filled, height()), bar_);
}

} // namespace blockdock
