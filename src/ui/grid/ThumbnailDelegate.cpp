/*
 * Lays out and paints one grid cell. ThumbnailCell::At derives the picture, label and bar
 * rectangles from the item rectangle QListView gives, and both hit testing and painting use it, so
 * they agree. ItemSize gives the size hint from the same constants. Paint reads the picture, the
 * ad picture, the label and the uncut title from the model's roles.
 */
#include "ThumbnailDelegate.h"

#include "DisplayScale.h"
#include "Fonts.h"
#include "Labels.h"
#include "ThumbnailModel.h"
#include "controls/SkinColours.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace blockdock {
namespace {

// Pixels, whatever the scale.
constexpr int kTop = 2;          // above the picture
constexpr int kWiden = 6;        // the label's text may spill this far left and right
constexpr int kWidenTop = 4;     // ... up
constexpr int kWidenBottom = 3;  // ... and down
constexpr int kBar = 3;

const QColor kSelectionTint(43, 126, 236, 76);

int LabelHeight()
{
    return QFontMetrics(UiFont(FontNormal)).height();
}

} // namespace

QSize ThumbnailCell::ItemSize()
{
    // The larger of the bar and the label's downward spill is what extends below the label. For
    // example, at scale 1 with a 16-pixel font: 2+80+4+16+3 = 105, which is under the 112 cap.
    const int height = kTop + Scaled(80) + kWidenTop + LabelHeight() + std::max(kBar, kWidenBottom);
    // Capped at the grid height so an item never overflows its grid cell.
    return {Scaled(132) + 2 * kWiden, std::min(height, Scaled(112))};
}

ThumbnailCell ThumbnailCell::At(const QRect& item)
{
    ThumbnailCell cell;
    cell.item = item;
    cell.picture = QRect(item.left() + kWiden, item.top() + kTop, Scaled(132), Scaled(80));
    // The label starts kWidenTop below the picture, leaving room for the text rectangle's upward
    // spill.
    cell.label = QRect(cell.picture.left(), cell.picture.bottom() + 1 + kWidenTop, cell.picture.width(), LabelHeight());
    cell.bar = QRect(cell.label.left(), cell.label.bottom() + 1, cell.label.width(), kBar);
    return cell;
}

void ThumbnailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ThumbnailCell cell = ThumbnailCell::At(option.rect);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();

    const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
    if (!picture.isNull())
        painter->drawImage(cell.picture.topLeft(), picture);
    const QImage adPicture = index.data(ThumbnailModel::AdPictureRole).value<QImage>();
    if (!adPicture.isNull())
        painter->drawImage(cell.picture, adPicture);
    if (selected)
        painter->fillRect(cell.picture, kSelectionTint);

    // The label area is cleared to white before the text, because the view is set to paint
    // opaquely over stale content.
    painter->fillRect(cell.label, Qt::white);
    if (selected)
        painter->fillRect(cell.bar, skin::kAccentBlue);
    const QFont font = UiFont(selected ? FontBold : FontNormal);
    const QRect textRect = cell.label.adjusted(-kWiden, -kWidenTop, kWiden, kWidenBottom);
    painter->setFont(font);
    painter->setPen(selected ? skin::kAccentBlue : QColor(Qt::black));
    // The label is cut for the plain font; the bold one of a selected item may need another cut.
    QString text = index.data(Qt::DisplayRole).toString();
    // Refitting happens only when the stored label would overflow, and it uses the uncut title so
    // the cut is made afresh for this font.
    if (QFontMetrics(font).horizontalAdvance(text) > textRect.width())
        text = FitLabel(index.data(ThumbnailModel::TitleRole).toString(), font, textRect.width());
    painter->drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);

    painter->restore();
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return ThumbnailCell::ItemSize();
}

} // namespace blockdock
