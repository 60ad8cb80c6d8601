/*
 * Implements the drop-down as a frameless popup QListWidget that its dialog positions under a
 * remembered place. A private delegate paints each row in the chosen, highlighted or base colour
 * and sizes it from the place width and item height. choice_ is kept apart from the list's current
 * row: the current row follows the pointer and keys, and only a click or Enter through choose
 * changes choice_ and emits requestDone(2).
 */
#include "ShareSelComboBox.h"

#include "Fonts.h"
#include "Labels.h"

#include <QKeyEvent>
#include <algorithm>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace blockdock {
namespace {

const QColor kChosen(193, 227, 255);
const QColor kHighlighted(225, 240, 253);
const QColor kItemText(89, 87, 87);

class ItemPainter final : public QStyledItemDelegate {
public:
    explicit ItemPainter(ShareSelComboBox& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QColor background = option.palette.color(QPalette::Base);
        // The chosen colour wins over hover and selection, so the choice stays visible while the
        // pointer moves.
        if (index.row() == list_.choice())
            background = kChosen;
        else if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            background = kHighlighted;
        painter->fillRect(option.rect, background);
        painter->setFont(UiFont(FontNormal));
        painter->setPen(kItemText);
        painter->drawText(option.rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
                          FitLabel(index.data().toString(), painter->font(), option.rect.width()));
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Every row has the same size, which matches setUniformItemSizes in the constructor.
        return {list_.place().width(), list_.itemHeight()};
    }

private:
    ShareSelComboBox& list_;
};

} // namespace

ShareSelComboBox::ShareSelComboBox(int id, QWidget* dialog) : QListWidget(dialog), id_(id)
{
    // As a popup it is a top-level window that Qt closes on a click outside, so its geometry is in
    // screen coordinates.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setItemDelegate(new ItemPainter(*this));
    // This is needed for entered to be emitted with no button held, which the pointer-following
    // highlight below relies on.
    setMouseTracking(true);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    // The highlight follows the pointer, as in a dropped list.
    connect(this, &QListWidget::entered, this, [this](const QModelIndex& index) { setCurrentIndex(index); });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(row(item)); });
    hide();
}

void ShareSelComboBox::setItemHeight(int pixels)
{
    itemHeight_ = pixels;
    // The layout is redone so that the new height also applies to items already listed, since
    // uniform sizes are cached.
    doItemsLayout();
}

void ShareSelComboBox::setItems(const QStringList& texts)
{
    clear();
    addItems(texts);
    choice_ = texts.isEmpty() ? -1 : 0;
}

QString ShareSelComboBox::choiceText() const
{
    const QListWidgetItem* chosen = item(choice_);
    // item(-1) yields null, so an empty list gives an empty text.
    return chosen ? chosen->text() : QString();
}

void ShareSelComboBox::dropDown()
{
    if (count() == 0)
        return;
    const int rows = std::min(count(), kVisibleItems);
    const int frame = 2 * frameWidth();
    const QWidget* dialog = parentWidget();
    // The list opens one pixel below the place, in screen coordinates. For 12 items 16 pixels high
    // with a 1-pixel frame, it is 8 * 16 + 2 = 130 pixels tall, and the rest scrolls.
    setGeometry(QRect(dialog->mapToGlobal(place_.bottomLeft() + QPoint(0, 1)), QSize(place_.width(), rows * itemHeight_ + frame)));
    // The list opens with the current choice highlighted and scrolled into view.
    setCurrentRow(choice_);
    scrollToItem(currentItem());
    show();
    setFocus();
}

void ShareSelComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With no current row this passes -1, which choose ignores.
        choose(currentRow());
        return;
    }
    // The list view keeps Escape to itself; a dropped list folds away without choosing.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void ShareSelComboBox::choose(int row)
{
    // Out-of-range rows are ignored, so the choice and the dialog stay unchanged.
    if (row < 0 || row >= count())
        return;
    choice_ = row;
    hide();
    emit requestDone(2);
}

} // namespace blockdock
