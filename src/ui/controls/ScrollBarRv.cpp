/*
 * Keeps a scroll range, page and position, lays out a thumb between two 20-pixel arrow zones and
 * turns mouse input into position changes, which it reports through scrolled. Each change of state
 * or size goes through layOut, which recomputes the thumb and hides the bar while the range is
 * empty. Presses step by a line or a page and repeat on a timer while held; a left drag on the
 * thumb tracks the pointer and ends with a final position on release.
 */
#include "ScrollBarRv.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace blockdock {
namespace {

const QColor kThumb(175, 175, 175);
const QColor kThumbLit(200, 200, 200);
constexpr int kZone = 20;
constexpr int kLineStep = 15;
constexpr int kRepeatMs = 100;
// Ticks before a held button starts repeating its step, about 0.6 s.
constexpr int kRepeatDelayTicks = 6;

} // namespace

CScrollBarRv::CScrollBarRv(QWidget* owner, const QCursor& zoneCursor)
    : QWidget(owner), zoneCursor_(zoneCursor), thumbColour_(kThumb)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets moves without a button update the zone cursor and the thumb's hover colour.
    setMouseTracking(true);
    layOut();
}

// Nothing is clamped: layOut draws from the values exactly as given.
void CScrollBarRv::SetScrollState(int minimum, int maximum, int page, int position)
{
    minimum_ = minimum;
    maximum_ = maximum;
    page_ = page;
    position_ = position;
    layOut();
}

void CScrollBarRv::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void CScrollBarRv::layOut()
{
    const int w = width();
    const int h = height();
    const int range = maximum_ - minimum_;
    setVisible(range > 0);
    upZone_ = QRect(0, 0, w, kZone);
    downZone_ = QRect(0, h - kZone, w, kZone);
    // A range smaller than a page divides by range + page instead. Height 200, range 300, page 100
    // gives a thumb of 100*160/300 = 53; range 50 and page 100 give 100*160/150 = 106.
    const int d = range < page_ ? range + page_ : range;
    // Bars shorter than 56 pixels, or with nothing to divide by, get no thumb; otherwise the thumb
    // is at least 10 pixels long.
    thumbLength_ = (h < 56 || d <= 0) ? 0 : std::max(10, page_ * (h - 2 * kZone) / d);
    // The thumb moves over the room left between the zones: height 200, thumb 53, range 300 and
    // position 150 give (200-53-40)*150/300 = 53, so the thumb starts at y 73.
    const int offset = range > 0 ? (h - thumbLength_ - 2 * kZone) * (position_ - minimum_) / range : 0;
    thumb_ = QRect(0, kZone + offset, w, thumbLength_);
    update();
}

void CScrollBarRv::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Without a thumb only the white ground is painted.
    if (thumb_.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(thumbColour_);
    p.setBrush(thumbColour_);
    p.drawRoundedRect(QRectF(thumb_).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

CScrollBarRv::Zone CScrollBarRv::zoneAt(int y) const
{
    if (y < kZone)
        return Zone::Up;
    if (y >= height() - kZone)
        return Zone::Down;
    // A point on the thumb yields None, so a left press there only starts a drag.
    if (y < thumb_.top())
        return Zone::TrackAbove;
    if (y > thumb_.bottom())
        return Zone::TrackBelow;
    return Zone::None;
}

void CScrollBarRv::step(Zone zone)
{
    switch (zone) {
    case Zone::Up:
        // Line steps report only when the position actually moves.
        if (position_ > minimum_) {
            position_ = std::max(minimum_, position_ - kLineStep);
            layOut();
            emit scrolled(LineUp);
        }
        break;
    case Zone::Down:
        if (position_ < maximum_) {
            position_ = std::min(maximum_, position_ + kLineStep);
            layOut();
            emit scrolled(LineDown);
        }
        break;
    case Zone::TrackAbove:
        // A page step moves one less than a page and reports even when already at an end.
        position_ = std::max(minimum_, position_ + 1 - page_);
        layOut();
        emit scrolled(PageUp);
        break;
    case Zone::TrackBelow:
        position_ = std::min(maximum_, position_ + page_ - 1);
        layOut();
        emit scrolled(PageDown);
        break;
    case Zone::None:
        break;
    }
}

int CScrollBarRv::positionFromPoint(int y) const
{
    const int travel = height() - thumbLength_ - 2 * kZone;
    // With no room for travel, the position stays as it is.
    if (travel <= 0)
        return position_;
    // Places the thumb's centre under y: height 200, thumb 53, range 0 to 300 and y 100 give
    // (100-26-20)*300/107 = 151.
    const int value = minimum_ + (y - thumbLength_ / 2 - kZone) * (maximum_ - minimum_) / travel;
    return std::clamp(value, minimum_, maximum_);
}

void CScrollBarRv::mousePressEvent(QMouseEvent* event)
{
    const int y = event->position().toPoint().y();
    const Zone zone = zoneAt(y);
    // The right button jumps: to the ends from the arrow zones, to the pointer from the track, and
    // nowhere from the thumb.
    if (event->button() == Qt::RightButton) {
        if (zone == Zone::Down) {
            position_ = maximum_;
            layOut();
            emit scrolled(Bottom);
        } else if (zone == Zone::Up) {
            position_ = minimum_;
            layOut();
            emit scrolled(Top);
        } else if (zone != Zone::None) {
            position_ = positionFromPoint(y);
            layOut();
            emit scrolled(ThumbPosition);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (thumb_.contains(event->position().toPoint())) {
        dragging_ = true;
        thumbColour_ = kThumbLit;
        // The offset from the thumb's centre keeps the grabbed point under the pointer, so the
        // centre does not snap to it.
        grabOffset_ = y - (thumb_.top() + thumb_.height() / 2);
        update();
    }
    if (zone == Zone::None)
        return;
    step(zone);
    // While held, the timer ticks every 100 ms and steps again from the sixth tick on.
    repeatZone_ = zone;
    repeatCount_ = 0;
    repeat_.start(kRepeatMs, this);
}

void CScrollBarRv::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click counts as another press, so two quick clicks step twice.
    mousePressEvent(event);
}

void CScrollBarRv::timerEvent(QTimerEvent* event)
{
    // Timers that are not the repeat timer go to the base class.
    if (event->timerId() != repeat_.timerId())
        return QWidget::timerEvent(event);
    if (++repeatCount_ >= kRepeatDelayTicks)
        step(repeatZone_);
    update();
}

void CScrollBarRv::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    setCursor(upZone_.contains(point) || downZone_.contains(point) ? zoneCursor_ : QCursor(Qt::ArrowCursor));
    if (dragging_) {
        position_ = positionFromPoint(point.y() - grabOffset_);
        layOut();
        // Moves report ThumbTrack; the release reports the final ThumbPosition.
        emit scrolled(ThumbTrack);
        return;
    }
    const bool over = thumb_.contains(point);
    if (over != thumbHovered_) {
        thumbHovered_ = over;
        thumbColour_ = over ? kThumbLit : kThumb;
        update();
    }
}

void CScrollBarRv::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Read before endTracking clears it.
    const bool wasDragging = dragging_;
    endTracking();
    if (wasDragging) {
        position_ = positionFromPoint(event->position().toPoint().y() - grabOffset_);
        layOut();
        emit scrolled(ThumbPosition);
    }
}

void CScrollBarRv::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Leaving the bar stops repeating, ends any drag and drops the hover colour.
    endTracking();
}

void CScrollBarRv::endTracking()
{
    repeat_.stop();
    repeatZone_ = Zone::None;
    dragging_ = false;
    thumbHovered_ = false;
    thumbColour_ = kThumb;
    update();
}

} // namespace blockdock
