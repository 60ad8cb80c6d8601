/*
 * Drives the thumbnail grid as a QListView in icon mode over a ThumbnailModel, with
 * ThumbnailDelegate drawing each cell. Pictures are made lazily: each paintEvent first works out
 * which items meet the dirty rectangle, fills their model pictures from the DWG previews or the
 * shared default cell, and only then lets QListView paint. Mouse and key input is translated into
 * messages posted through the MessagePump, with the item index. The layout is assumed row after
 * row, and the searches and row counts rely on that.
 */
#include "DWGListView.h"

#include "Bitmaps.h"
#include "DisplayScale.h"
#include "Fonts.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelIds.h"
#include "ThumbnailDelegate.h"
#include "ThumbnailModel.h"
#include "Trace.h"
#include "controls/ScrollBarEx.h"
#include "thumbnails/DwgPreview.h"
#include "thumbnails/FitThumbnail.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace blockdock {
namespace {

// Messages the grid posts to the panel.
constexpr std::uint64_t kPressed = 1;
// Always posted straight after kPressed for a left press, never alone.
constexpr std::uint64_t kPressedFollowUp = 22;
constexpr std::uint64_t kPictureDoubleClicked = 3;
constexpr std::uint64_t kLabelDoubleClicked = 4;
// Sent as UM_FAVOURITES_EVENT rather than UM_PANEL_ACTION; the same holds for kRightPressed.
constexpr std::uint64_t kFileMissing = 0;
constexpr std::uint64_t kRightPressed = 8;

} // namespace

CDWGListView::CDWGListView(QWidget* parent, MessagePump& pump)
    : QListView(parent), pump_(pump), model_(new ThumbnailModel(this))
{
    // The object name is the id's decimal text, so the control can be found by name.
    setObjectName(QString::number(kThumbnailGrid));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFont(UiFont(FontNormal));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Lets QListView take one size hint for all items instead of asking per item.
    setUniformItemSizes(true);
    // The grid is wider than ItemSize (132 s plus 12), so the difference is spacing between cells.
    setGridSize(QSize(Scaled(148), Scaled(112)));
    setIconSize(QSize(Scaled(132), Scaled(80)));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One scroll-bar step is a quarter of a grid row, so four arrow clicks scroll one row.
    verticalScrollBar()->setSingleStep(Scaled(112) / 4);

    MatchSkinWidth(*verticalScrollBar());

    setItemDelegate(new ThumbnailDelegate(this));
    setModel(model_);

    // Created without a parent here; the QPointer becomes null if something else deletes it first,
    // so the destructor's delete is then a no-op.
    skin_ = new CScrollBarEx;
    skin_->Attach(this);
}

CDWGListView::~CDWGListView()
{
    // The skin is the panel's child, not ours.
    delete skin_.data();
}

void CDWGListView::SetPaths(const QStringList& paths)
{
    // Dropped so the next request refits the default picture before it is used again.
    defaultCell_ = QImage();
    model_->setPaths(paths);
    scrollToTop();
}

void CDWGListView::RenameItem(int index, const QString& newPath)
{
    if (index < 0 || index >= count())
        return;
    // The model signals dataChanged for the label and tooltip; the repaint below then draws it
    // synchronously instead of waiting for the event loop.
    model_->setPath(index, newPath);
    viewport()->repaint(visualRect(model_->index(index)));
}

void CDWGListView::thumbnailReady(int index)
{
    if (index < 0 || index >= count())
        return;
    // This only schedules a paint; the preview is read in requestRange, and only if the item's
    // picture did not already come from its file.
    viewport()->update(visualRect(model_->index(index)));
}

void CDWGListView::setAdTile(const QString& name, const QImage& picture)
{
    // Stretched once, smoothly, to the rectangle the tile draws it in, rather than at every paint.
    const QSize cell(Scaled(132), Scaled(80));
    // A null picture is passed on unscaled, which clears the tile's picture.
    model_->setAdTile(name, picture.isNull() ? picture : picture.scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void CDWGListView::clearAdTile()
{
    model_->clearAdTile();
}

int CDWGListView::id() const
{
    return kThumbnailGrid;
}

int CDWGListView::count() const
{
    return model_->count();
}

QString CDWGListView::path(int index) const
{
    return index >= 0 && index < count() ? model_->path(index) : QString();
}

int CDWGListView::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Single selection mode means there is at most one selected index.
    return selected.isEmpty() ? -1 : selected.front().row();
}

void CDWGListView::selectItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const QModelIndex item = model_->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    setFocus();
    scrollTo(item);
}

bool CDWGListView::insertSelected()
{
    const int index = selectedIndex();
    if (index < 0)
        return false;
    // Posts the same code a left double-click on the picture posts.
    post(UM_PANEL_ACTION, kPictureDoubleClicked, index);
    return true;
}

int CDWGListView::itemsPerRow() const
{
    // Items wrap row by row: count those on the first row.
    const int n = count();
    // Starts at 1 so an empty grid or a single column still gives a non-zero step for the arrow
    // keys. For example, with item tops 0, 0, 0 and 112, the result is 3.
    int perRow = 1;
    if (n > 0) {
        const int top = visualRect(model_->index(0)).top();
        while (perRow < n && visualRect(model_->index(perRow)).top() == top)
            ++perRow;
    }
    return perRow;
}

int CDWGListView::rowsPerPage() const
{
    // Both max calls avoid a zero divisor and a zero page. For example, a 500-pixel viewport with
    // 112-pixel rows gives 4.
    return std::max(1, viewport()->height() / std::max(1, gridSize().height()));
}

std::optional<QRect> CDWGListView::itemRect(int index) const
{
    if (index < 0 || index >= count())
        return std::nullopt;
    return visualRect(model_->index(index));
}

std::pair<int, CDWGListView::Part> CDWGListView::hitTest(const QPoint& point) const
{
    // Qualified call, because this class's own indexAt narrows hits to the picture and label.
    const QModelIndex item = QListView::indexAt(point);
    if (!item.isValid())
        return {-1, Part::None};
    const ThumbnailCell cell = ThumbnailCell::At(visualRect(item));
    if (cell.picture.contains(point))
        return {item.row(), Part::Picture};
    if (cell.label.contains(point))
        return {item.row(), Part::Label};
    // Points in the cell's padding or the bar hit no item.
    return {-1, Part::None};
}

QModelIndex CDWGListView::indexAt(const QPoint& point) const
{
    const int row = hitTest(point).first;
    return row < 0 ? QModelIndex() : model_->index(row);
}

QImage CDWGListView::picture(int index) const
{
    return index >= 0 && index < count() ? model_->picture(index) : QImage();
}

bool CDWGListView::pictureFromFile(int index) const
{
    return index >= 0 && index < count() && model_->fromFile(index);
}

int CDWGListView::pictureCount() const
{
    int made = 0;
    for (int i = 0; i < count(); ++i)
        made += model_->picture(i).isNull() ? 0 : 1;
    return made;
}

qint64 CDWGListView::pictureBytes() const
{
    QSet<qint64> counted;
    qint64 bytes = 0;
    for (int i = 0; i < count(); ++i) {
        const QImage& cell = model_->picture(i);
        // Implicitly shared copies keep one cacheKey. Ten items all showing defaultCell_ therefore
        // add its bytes once.
        if (!cell.isNull() && !counted.contains(cell.cacheKey())) {
            counted.insert(cell.cacheKey());
            bytes += cell.sizeInBytes();
        }
    }
    return bytes;
}

void CDWGListView::paintEvent(QPaintEvent* event)
{
    // The pictures are filled before QListView paints, so the delegate sees them in this same
    // paint.
    const auto [first, last] = itemsIn(event->rect());
    if (first <= last)
        requestRange(first, last);
    QListView::paintEvent(event);
    // Runs after each paint so the skinned scroll bar matches the view's scroll position.
    if (skin_)
        skin_->Follow();
}

std::pair<int, int> CDWGListView::itemsIn(const QRect& area) const
{
    const int n = count();
    // An empty range is signalled as first greater than last.
    if (n == 0 || area.isEmpty())
        return {0, -1};
    auto rect = [this](int row) { return visualRect(model_->index(row)); };
    // Items are laid out row after row, so their tops never decrease with the index: find the
    // rows that reach into the area, then the items in them that meet it.
    int low = 0;
    int high = n;
    // Lower bound on bottoms: low ends at the first item that is not wholly above the area. For
    // example, with 112-pixel rows and area top 150, every row-0 item (bottom 111) is skipped.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (rect(mid).bottom() < area.top())
            low = mid + 1;
        else
            high = mid;
    }
    int first = low;
    high = n;
    // Continues from first, since tops are non-decreasing. The search stops at the first item
    // starting below the area, so last is the item before it.
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (rect(mid).top() <= area.bottom())
            low = mid + 1;
        else
            high = mid;
    }
    int last = low - 1;
    // The searches select whole rows; this trims items at the row ends that lie beside the area
    // horizontally.
    while (first <= last && !rect(first).intersects(area))
        ++first;
    while (last >= first && !rect(last).intersects(area))
        --last;
    return {first, last};
}

void CDWGListView::requestRange(int first, int last)
{
    qCDebug(lcBlockdock).nospace() << "grid range: " << count() << " items, from " << first << " to " << last;
    QElapsedTimer timer;
    timer.start();
    // Clamped to the current count in case the range is stale.
    for (int i = std::max(first, 0); i <= last && i < count(); ++i) {
        const QString& file = model_->path(i);
        // An empty path is the ad tile, never a file.
        const bool exists = !file.isEmpty() && QFileInfo::exists(file);
        // Posted again at every request that covers a missing file, even if its picture is kept.
        if (!file.isEmpty() && !exists)
            post(UM_FAVOURITES_EVENT, kFileMissing, i);
        // Pictures read from the file are final; the preview is never read again for that item.
        if (model_->fromFile(i))
            continue;
        if (exists) {
            const QImage preview = ReadDwgPreview(file);
            if (!preview.isNull()) {
                model_->setPicture(i, FitThumbnail(preview, 0, 0), true);
                continue;
            }
        }
        // Tried again at every later request, in case the file arrives or changes.
        if (defaultCell_.isNull())
            defaultCell_ = FitThumbnail(DefaultThumbnail(), 0, 0);
        // Stored with fromFile false, so later requests retry the preview.
        model_->setPicture(i, defaultCell_, false);
    }
    qCDebug(lcBlockdock).nospace() << "grid pictures made in " << timer.elapsed() << " ms";
}

void CDWGListView::post(std::uint32_t message, std::uint64_t code, int index)
{
    pump_.post(Message{message, code, index});
}

void CDWGListView::mousePressEvent(QMouseEvent* event)
{
    const auto [index, part] = hitTest(event->position().toPoint());
    // A press that the base class generates during a double-click is not reported again.
    if (index >= 0 && !inDoubleClick_) {
        if (event->button() == Qt::LeftButton) {
            post(UM_PANEL_ACTION, kPressed, index);
            post(UM_PANEL_ACTION, kPressedFollowUp, index);
        } else if (event->button() == Qt::RightButton) {
            // The press selects the item as a left press does, so the status line follows it
            // before any menu opens.
            post(UM_PANEL_ACTION, kPressed, index);
            // The right-press event is only posted for items whose picture came from their file.
            if (model_->fromFile(index))
                post(UM_FAVOURITES_EVENT, kRightPressed, index);
        }
    }
    // The base class still runs, so the selection follows the press.
    QListView::mousePressEvent(event);
}

void CDWGListView::keyPressEvent(QKeyEvent* event)
{
    const int n = count();
    const int current = selectedIndex();
    const int perRow = itemsPerRow();
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        target = current - 1;
        break;
    case Qt::Key_Right:
        target = current + 1;
        break;
    case Qt::Key_Up:
        target = current - perRow;
        break;
    case Qt::Key_Down:
        target = current + perRow;
        break;
    case Qt::Key_PageUp:
        // One page is perRow times rowsPerPage items. For example, with 4 per row, 3 rows and
        // current 5, Page Down targets 17, which is then clamped to n - 1.
        target = current - perRow * rowsPerPage();
        break;
    case Qt::Key_PageDown:
        target = current + perRow * rowsPerPage();
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = n - 1;
        break;
    default:
        QListView::keyPressEvent(event);
        return;
    }
    // Navigation keys are consumed even on an empty grid, so the base class never handles them.
    event->accept();
    if (n == 0)
        return;
    // Without a selection a move starts at the first item, Home and End go where they always
    // go; moves stop at either end.
    const bool absolute = event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
    // For example, with nothing selected, Right goes to 0 and End goes to n - 1. Otherwise Left at
    // 0 clamps to 0.
    target = current < 0 && !absolute ? 0 : std::clamp(target, 0, n - 1);
    // An unchanged target (an end already reached) selects nothing and posts nothing.
    if (target == current)
        return;
    selectItem(target);
    post(UM_PANEL_ACTION, kPressed, target);
}

void CDWGListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const auto [index, part] = hitTest(event->position().toPoint());
    if (index >= 0 && event->button() == Qt::LeftButton)
        post(UM_PANEL_ACTION, part == Part::Picture ? kPictureDoubleClicked : kLabelDoubleClicked, index);
    // The list may treat the double-click as a press; that press is not reported again.
    inDoubleClick_ = true;
    QListView::mouseDoubleClickEvent(event);
    inDoubleClick_ = false;
}

} // namespace blockdock
