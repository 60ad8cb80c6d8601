/*
 * Draws a scrolling list of search results as fixed-height rows whose content comes from
 * SearchService and is painted by PaintSearchRow, keeping only previews, hover and selection state
 * of its own. Until setSource has given both pointers, paintEvent draws nothing but white.
 * setRowCount drops previews, hover, selection and scroll position whenever the result set
 * changes. Each paint works out which rows the exposed rect covers, builds their missing previews
 * from local block files and posts a came-into-view message per painted row. Mouse moves track the
 * hovered row and button part, and presses and double-clicks select a row and send collect or use
 * messages carrying it.
 */
#include "SearchListCtrl.h"

#include "DisplayScale.h"
#include "Fonts.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "SearchRowPainter.h"
#include "SearchService.h"
#include "controls/ScrollBarEx.h"
#include "thumbnails/DwgPreview.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace blockdock {
namespace {

// Messages the list sends or posts to the panel.
constexpr std::uint64_t kCollect = 10;
constexpr std::uint64_t kUse = 11;
constexpr std::uint64_t kCameIntoView = 18;

bool HasFile(int state)
{
    // States 0, 1 and 4 are the only ones whose rows are read for a preview; rows in any other
    // state get the default cell.
    return state == 0 || state == 1 || state == 4;
}

} // namespace

CSearchListCtrl::CSearchListCtrl(QWidget* parent, MessagePump& pump) : QAbstractScrollArea(parent), pump_(pump)
{
    setObjectName(QString::number(kSearchResultList));
    setFrameStyle(QFrame::NoFrame);
    setFont(UiFont(FontNormal));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // paintEvent fills every exposed rect white itself, so Qt need not clear the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    MatchSkinWidth(*verticalScrollBar());
    // Rows are placed from the scroll value at paint time, so any scroll change repaints the whole
    // viewport rather than shifting pixels.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    skin_ = new CScrollBarEx;
    skin_->Attach(this);
}

CSearchListCtrl::~CSearchListCtrl()
{
    // The skin is the panel's child, not ours.
    delete skin_.data();
}

void CSearchListCtrl::setSource(const SearchService* results, const PanelState* state)
{
    results_ = results;
    state_ = state;
}

void CSearchListCtrl::setRowCount(int n)
{
    rowCount_ = std::max(n, 0);
    // Previews are keyed by row index and so belong to the old results; the default cell is
    // rebuilt on the next paint that needs it.
    previews_.clear();
    defaultCell_ = QImage();
    hoverRow_ = -1;
    hoverPart_ = kNoPart;
    selectedRow_ = -1;
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void CSearchListCtrl::redrawRow(int row)
{
    if (row >= 0 && row < rowCount_)
        viewport()->update(rowRect(row));
}

void CSearchListCtrl::refreshPreview(int row)
{
    previews_.erase(row);
    redrawRow(row);
}

bool CSearchListCtrl::isRowVisible(int row) const
{
    return isVisible() && row >= 0 && row < rowCount_ && rowRect(row).intersects(viewport()->rect());
}

QRect CSearchListCtrl::rowRect(int row) const
{
    const int height = SearchRowHeight();
    // Rows sit back to back from content y 0: with height 61 and scroll value 100, row 2 starts at
    // viewport y 22.
    return QRect(0, row * height - verticalScrollBar()->value(), viewport()->width(), height);
}

int CSearchListCtrl::rowAt(const QPoint& point) const
{
    if (!viewport()->rect().contains(point))
        return -1;
    // With scroll 100, y 30 and height 61, (30+100)/61 gives row 2; a point below the last row
    // gives -1.
    const int row = (point.y() + verticalScrollBar()->value()) / SearchRowHeight();
    return row < rowCount_ ? row : -1;
}

void CSearchListCtrl::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = SearchRowHeight();
    // The range is the content height beyond one viewport: 10 rows of 61 px in a 300 px viewport
    // scroll from 0 to 310, and fewer rows than fit give 0.
    bar->setRange(0, std::max(0, rowCount_ * height - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(height / 2);
}

void CSearchListCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range and page step depend on the viewport height, so both are recomputed after each
    // resize.
    updateScrollRange();
}

void CSearchListCtrl::preparePreviews(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Rows already holding a preview are skipped; rows passed over below stay absent and are
        // checked again on each paint.
        if (previews_.count(row))
            continue;
        const SearchRow result = results_->row(row);
        // ReadDwgPreview may still give a null image here, which SearchRowCell turns into the
        // default thumbnail.
        if (result.localPath.isEmpty() || !HasFile(result.state) || !QFileInfo(result.localPath).isFile())
            continue;
        previews_[row] = SearchRowCell(ReadDwgPreview(result.localPath));
    }
}

void CSearchListCtrl::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), Qt::white);
    if (results_ && state_ && rowCount_ > 0) {
        const int height = SearchRowHeight();
        const int offset = verticalScrollBar()->value();
        // Only rows crossing the exposed rect are drawn: top 0, bottom 299, scroll 100 and height
        // 61 give rows 1 to 6.
        const int first = std::max(0, (event->rect().top() + offset) / height);
        const int last = std::min(rowCount_ - 1, (event->rect().bottom() + offset) / height);
        preparePreviews(first, last);
        for (int row = first; row <= last; ++row) {
            // Posted for a row on every paint that covers it, not just the first time.
            pump_.post(Message{UM_PANEL_ACTION, kCameIntoView, row});
            const auto made = previews_.find(row);
            // One default cell is built on first need and shared by every row without a preview of
            // its own.
            if (made == previews_.end() && defaultCell_.isNull())
                defaultCell_ = SearchRowCell(QImage());
            PaintSearchRow(p, rowRect(row), results_->row(row), made != previews_.end() ? made->second : defaultCell_,
                           state_->lastSearchText, row == selectedRow_, row == hoverRow_ ? hoverPart_ : kNoPart);
        }
    }
    if (skin_)
        skin_->Follow();
}

void CSearchListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    // SearchRowPart takes the point relative to the row's top-left.
    const int part = row >= 0 ? SearchRowPart(point - rowRect(row).topLeft()) : kNoPart;
    if (row != hoverRow_) {
        // redrawRow ignores -1, so moving in from or out to no row needs no check.
        redrawRow(hoverRow_);
        hoverRow_ = row;
        hoverPart_ = part;
        redrawRow(row);
    } else if (part != hoverPart_) {
        // Leaving a button redraws it too, so no button stays lit after the pointer left it.
        hoverPart_ = part;
        redrawRow(row);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CSearchListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    select(rowAt(event->position().toPoint()));
    // The button comes from the hover state the last move left, while the selection comes from the
    // press point.
    if (hoverRow_ >= 0 && hoverPart_ == kCollectPart)
        send(kCollect, hoverRow_);
    else if (hoverRow_ >= 0 && hoverPart_ == kUsePart)
        send(kUse, hoverRow_);
}

void CSearchListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    if (event->button() != Qt::LeftButton || row < 0)
        return;
    select(row);
    // Outside the preview and text area a double-click only selects; the first press has already
    // acted on any button.
    if (InSearchRowActivationArea(point - rowRect(row).topLeft()))
        send(kUse, row);
}

void CSearchListCtrl::select(int row)
{
    // A press below the last row gives -1 and keeps the current selection.
    if (row < 0 || row == selectedRow_)
        return;
    redrawRow(selectedRow_);
    selectedRow_ = row;
    redrawRow(row);
}

void CSearchListCtrl::send(std::uint64_t code, int row)
{
    pump_.send(Message{UM_PANEL_ACTION, code, row});
}

} // namespace blockdock
