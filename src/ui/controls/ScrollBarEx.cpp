/*
 * Lays a mouse-transparent picture over a list's vertical scroll bar. Attach makes the picture a
 * sibling of the list and watches both the list and its bar; each show, hide, move, resize or
 * reparent, and each range or value change, calls Follow, which places the picture over the bar in
 * the shared parent's coordinates or hides it. paintEvent draws caps and track from resource
 * images and asks the bar's own style where its slider is, so the painted thumb lines up with the
 * real one. MatchSkinWidth narrows the real bar to the picture's 6-pixel width.
 */
#include "ScrollBarEx.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace blockdock {
namespace {

QImage Piece(const char* name)
{
    // Pieces come from the program's Qt resources, named scroll_ followed by the piece name.
    return QImage(QStringLiteral(":/blockdock/bitmaps/scroll_%1.png").arg(QLatin1String(name)));
}

// The list's bar while the list shows it and it can scroll, otherwise none.
QScrollBar* ShownBar(QAbstractScrollArea* list)
{
    QScrollBar* bar = list ? list->verticalScrollBar() : nullptr;
    // A bar whose maximum equals its minimum has nothing to scroll, so it counts as not shown.
    return bar && bar->isVisible() && bar->maximum() > bar->minimum() ? bar : nullptr;
}

class SkinWidthBarStyle final : public QProxyStyle {
public:
    static constexpr int kSkinWidth = 6;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Only the bar's thickness changes; every other metric comes from the base style.
        if (metric == PM_ScrollBarExtent)
            return kSkinWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

void MatchSkinWidth(QScrollBar& bar)
{
    auto* style = new SkinWidthBarStyle;
    // Parented to the bar, the style is deleted together with it.
    style->setParent(&bar);
    bar.setStyle(style);
}

CScrollBarEx::CScrollBarEx()
{
    // Mouse input passes through to the real bar underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Stays hidden until Follow finds a shown bar.
    hide();
}

void CScrollBarEx::Attach(QAbstractScrollArea* list)
{
    list_ = list;
    // list is used directly here, so it must not be null.
    setParent(list->parentWidget());
    hide();
    list->installEventFilter(this);
    QScrollBar* bar = list->verticalScrollBar();
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::rangeChanged, this, &CScrollBarEx::Follow);
    connect(bar, &QScrollBar::valueChanged, this, &CScrollBarEx::Follow);
}

bool CScrollBarEx::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
        Follow();
        break;
    default:
        break;
    }
    // Events are only observed; returning the base result lets them go on to the list and bar.
    return QWidget::eventFilter(watched, event);
}

void CScrollBarEx::Follow()
{
    QScrollBar* bar = ShownBar(list_);
    // It also hides once it no longer shares the list's parent, for example after the list is
    // moved to another parent.
    if (!bar || !parentWidget() || parentWidget() != list_->parentWidget()) {
        hide();
        return;
    }
    // The bar sits inside the scroll area, so its origin is mapped through global coordinates into
    // the parent the two widgets share.
    setGeometry(QRect(parentWidget()->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size()));
    // Raised so the list, drawn later, does not cover it.
    raise();
    show();
    update();
}

void CScrollBarEx::paintEvent(QPaintEvent*)
{
    QScrollBar* bar = ShownBar(list_);
    if (!bar)
        return;
    // Static images are loaded once, on the first paint that finds a shown bar.
    static const QImage capTop = Piece("cap_top"), capBottom = Piece("cap_bottom"), track = Piece("track");
    static const QImage thumbTop = Piece("thumb_top"), thumbBody = Piece("thumb_body");
    static const QImage thumbBottom = Piece("thumb_bottom"), grip = Piece("thumb_grip");
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.drawImage(QRect(0, 0, w, 6), capTop);
    p.drawImage(QRect(0, h < 6 ? 0 : h - 6, w, 6), capBottom);
    p.drawImage(QRect(0, 6, w, h - 12), track);
    // Bars of 45 pixels or less get caps and track but no thumb.
    if (h <= 45)
        return;
    QStyleOptionSlider option;
    // The option copies the real bar's state, so its style returns the same slider rectangle that
    // the bar uses.
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect slider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const int t = slider.top();
    const int b = slider.bottom() + 1;
    // The thumb pieces extend beyond the slider by the bar width: with width 6, slider top 20 and
    // bottom 59, the top piece is at y 14, the body runs from 17 to 63, the bottom piece is at 63
    // and the grip at 37.
    p.drawImage(QPoint(0, t - w), thumbTop);
    p.drawImage(QRect(0, t + 3 - w, thumbBody.width(), (b + w - 3) - (t + 3 - w)), thumbBody);
    p.drawImage(QPoint(0, b + w - 3), thumbBottom);
    p.drawImage(QPoint(0, (t + b) / 2 - 3), grip);
}

} // namespace blockdock
