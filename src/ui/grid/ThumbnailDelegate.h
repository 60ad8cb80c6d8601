#pragma once
// Draws one grid item: its cell picture above, its label below. A selected item gets a tinted
// picture, a 3-pixel accent blue bar under the label and the label in bold accent blue.

#include <QAbstractItemDelegate>
#include <QRect>

namespace blockdock {

// Where the parts of an item lie, for an item rectangle as the list lays it out. Everything
// drawn stays inside the item rectangle, so repainting an item repaints its bar and label too.
struct ThumbnailCell {
    QRect item;
    QRect picture;  // trunc(132 s) x trunc(80 s)
    QRect label;    // as wide as the picture, one line of FontNormal high
    QRect bar;      // 3 pixels under the label

    static QSize ItemSize();
    static ThumbnailCell At(const QRect& item);
};

class ThumbnailDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace blockdock
