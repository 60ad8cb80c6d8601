#pragma once
// A vertical scroll bar drawn and driven entirely by the program: a rounded grey thumb on white,
// with blank but active arrow zones of 20 pixels at both ends. All its geometry is in pixels.

#include <QBasicTimer>
#include <QColor>
#include <QCursor>
#include <QRect>
#include <QWidget>

namespace blockdock {

class CScrollBarRv : public QWidget {
    Q_OBJECT
public:
    // What a position change reports, as the toolkit's vertical scroll codes.
    enum Code { LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4, ThumbTrack = 5, Top = 6, Bottom = 7 };

    // zoneCursor is shown over the arrow zones.
    CScrollBarRv(QWidget* owner, const QCursor& zoneCursor);

    void SetScrollState(int minimum, int maximum, int page, int position);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int page() const { return page_; }
    int position() const { return position_; }
    // Where the thumb is drawn.
    QRect thumbRect() const { return thumb_; }
    QColor thumbColour() const { return thumbColour_; }

signals:
    // The position has already changed; the owner reads it from the bar.
    void scrolled(int code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    enum class Zone { None, Up, Down, TrackAbove, TrackBelow };

    void layOut();
    Zone zoneAt(int y) const;
    // One line or page step of a zone, reported when it moves or, for pages, always.
    void step(Zone zone);
    int positionFromPoint(int y) const;
    // Stops repeating, ends a drag and restores the thumb colour.
    void endTracking();

    QCursor zoneCursor_;
    int minimum_ = 0;
    int maximum_ = 100;
    int page_ = 10;
    int position_ = 0;
    int thumbLength_ = 0;
    QRect thumb_;
    QRect upZone_;
    QRect downZone_;
    QColor thumbColour_;
    bool thumbHovered_ = false;
    bool dragging_ = false;
    int grabOffset_ = 0;
    QBasicTimer repeat_;
    Zone repeatZone_ = Zone::None;
    int repeatCount_ = 0;
};

} // namespace blockdock
