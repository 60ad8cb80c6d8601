#include "ClassListCtrl.h"

#include "DisplayScale.h"
#include "Fonts.h"
#include "Labels.h"
#include "MessagePump.h"
#include "PanelIds.h"
#include "controls/ScrollBarEx.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace blockdock {
namespace {

// UM_PANEL_ACTION code of a left press on a tab row; lParam is the row.
constexpr std::uint64_t kTabPressed = 21;
const QColor kRowText(90, 91, 91);
constexpr int kMarkerRole = Qt::UserRole;

// Hands every row to the list's own drawing, at the fixed row size.
class RowDelegate final : public QStyledItemDelegate {
public:
    explicit RowDelegate(CClassListCtrl& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect row(option.rect.left(), option.rect.top(), CClassListCtrl::ColumnWidth(), option.rect.height());
        painter->save();
        list_.drawRow(*painter, row, index.row(), option.state.testFlag(QStyle::State_Selected));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(CClassListCtrl::ColumnWidth(), CClassListCtrl::RowHeight());
    }

private:
    CClassListCtrl& list_;
};

// The icon pair of a row: the two fixed tabs have their own, libraries show their marker.
int IconPairX(int row, int marker)
{
    if (row == kRecentlyUsedTab)
        return 0;
    if (row == kFavouritesTab)
        return 32;
    if (marker == kMarkerUpdate)
        return 224;
    if (marker == kMarkerNotDownloaded)
        return 256;
    return 96;
}

} // namespace

CClassListCtrl::CClassListCtrl(QWidget* parent, MessagePump& pump) : QListWidget(parent), pump_(pump)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMouseTracking(true);
    setAutoScroll(false);
    setItemDelegate(new RowDelegate(*this));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);

    skin_ = new CScrollBarEx;
    skin_->Attach(this);
}

CClassListCtrl::~CClassListCtrl()
{
    // The skin is the list's sibling, or has no parent at all when the list has none.
    delete skin_.data();
}

int CClassListCtrl::RowHeight()
{
    return Scaled(28) + 1;
}

int CClassListCtrl::ColumnWidth()
{
    return Scaled(112);
}

void CClassListCtrl::setTabs(const QStringList& texts)
{
    clear();
    hoverRow_ = -1;
    for (const QString& text : texts) {
        auto* item = new QListWidgetItem(text, this);
        item->setData(kMarkerRole, kMarkerNormal);
    }
    setCurrentRow(-1);
    clearSelection();
}

int CClassListCtrl::selectedTab() const
{
    const QList<QListWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void CClassListCtrl::selectTab(int row)
{
    if (row < 0 || row >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(row));
}

void CClassListCtrl::setTabMarker(int row, int marker)
{
    QListWidgetItem* tab = item(row);
    if (!tab)
        return;
    tab->setData(kMarkerRole, marker);
    updateRow(row);
}

int CClassListCtrl::tabMarker(int row) const
{
    const QListWidgetItem* tab = item(row);
    return tab ? tab->data(kMarkerRole).toInt() : kMarkerNormal;
}

void CClassListCtrl::drawRow(QPainter& painter, const QRect& rect, int row, bool selected) const
{
    painter.fillRect(rect, Qt::white);

    const bool hovered = row == hoverRow_;
    painter.setFont(UiFont(selected || hovered ? FontBold : FontNormal));
    painter.setPen(selected ? skin::kAccentBlue : kRowText);
    const QRect textBox(rect.left() + Scaled(28), rect.top(), rect.right() + 1 - (rect.left() + Scaled(28)), rect.height());
    const QString text = item(row) ? item(row)->text() : QString();
    painter.drawText(textBox, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, FitLabel(text, painter.font(), textBox.width()));

    const int x = IconPairX(row, tabMarker(row)) + (selected ? 16 : 0);
    DrawSkin(painter, QRect(rect.left() + Scaled(5), rect.top() + Scaled(7), Scaled(15), Scaled(15)), SpriteRect(x, 88, 16));
}

void CClassListCtrl::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (skin_)
        skin_->Follow();
}

int CClassListCtrl::rowAt(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

void CClassListCtrl::mousePressEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // Below the last row nothing happens, so the selection stays. A right press would move the
    // selection without the panel hearing of it, so only the left button goes on.
    if (row < 0 || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    pump_.post(Message{UM_PANEL_ACTION, kTabPressed, row});
    pressedAt_ = event->position();
    QListWidget::mousePressEvent(event);
}

void CClassListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The release ends the press where it began: released over another row, the list would
    // otherwise select that row without the panel hearing of it.
    if (!pressedAt_ || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QPointF at = *pressedAt_;
    pressedAt_.reset();
    QMouseEvent release(event->type(), at, viewport()->mapToGlobal(at), event->button(), event->buttons(),
        event->modifiers(), event->pointingDevice());
    QListWidget::mouseReleaseEvent(&release);
    event->setAccepted(release.isAccepted());
}

void CClassListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the pair has already been reported and selected its row.
    event->accept();
}

void CClassListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    setHoverRow(rowAt(event->position().toPoint()));
    // Dragging with a button held would move the selection row by row; the tab changes only on a press.
    event->accept();
}

void CClassListCtrl::keyPressEvent(QKeyEvent* event)
{
    // The arrow keys move to the tab above or below, which the panel hears of as of a press on
    // that row. Other keys never change the tab.
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    if (step == 0) {
        event->ignore();
        return;
    }
    event->accept();
    const int current = selectedTab();
    const int row = current < 0 ? 0 : current + step;
    if (row == current || row < 0 || row >= count())
        return;
    pump_.post(Message{UM_PANEL_ACTION, kTabPressed, row});
    selectTab(row);
}

bool CClassListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave)
        setHoverRow(-1);
    return QListWidget::viewportEvent(event);
}

void CClassListCtrl::setHoverRow(int row)
{
    if (row == hoverRow_)
        return;
    const int old = hoverRow_;
    hoverRow_ = row;
    updateRow(old);
    updateRow(row);
}

void CClassListCtrl::updateRow(int row)
{
    if (QListWidgetItem* tab = item(row))
        viewport()->update(visualItemRect(tab));
}

} // namespace blockdock
