/*
 * Lays out library cards under one heading per catalogue type and scrolls them. BuildCards deletes
 * the old cards and walks the catalogue, giving each type a heading and placing its offered
 * records four to a row while counting rows. It stores each card's unscrolled position and the
 * total height. ScrollTo shifts the cards from those stored positions, and paintEvent draws the
 * headings through headingRect at the same offset, so both move together.
 */
#include "chooser/GalleryTypeDlg.h"

#include "DesignRect.h"
#include "DisplayScale.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "SafeName.h"
#include "chooser/SelTypeclassButton.h"
#include "controls/SkinColours.h"

#include <QMouseEvent>
#include <QPainter>

namespace blockdock {
namespace {

constexpr int kFirstCardId = 2000;
constexpr int kCardsPerRow = 4;

} // namespace

CGalleryTypeDlg::CGalleryTypeDlg(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CGalleryTypeDlg::BuildCards(const LibraryCatalogue& catalogue, const std::function<bool(const QString&)>& chosen)
{
    for (CSelTypeclassButton* card : cards_)
        delete card;
    cards_.clear();
    cardHomes_.clear();
    headings_.clear();
    // The new homes are positions at offset 0, so the offset starts there too.
    offset_ = 0;

    // y runs 20 px above the current row's cards: a type's first row adds 78, each further row 46.
    // Example: the first row gives y = −56 + 78 = 22 and a card top of 42; the second row's card
    // top is 88.
    int y = Scaled(-56);
    int rows = 0;
    for (const auto& [key, records] : catalogue) {
        // The title drops the key's first four characters; rowsBefore counts the card rows above
        // this heading.
        headings_.push_back({key.mid(4), rows});
        size_t i = 0;
        for (const LibraryRecord& record : records) {
            // A name the library root cannot hold as a library folder is never offered.
            if (!IsLibraryName(record.name))
                continue;
            // i counts only offered records, so skipped names leave no gap. Columns start at 30,
            // 263, 496 and 729, each 225 wide with 8 px between.
            const int column = static_cast<int>(i % kCardsPerRow);
            if (column == 0) {
                y += i == 0 ? Scaled(78) : Scaled(46);
                ++rows;
            }
            ++i;
            // The id is 2000 plus the card's index in cards_, which lets the chooser map a click
            // back to its card.
            auto* card = new CSelTypeclassButton(kFirstCardId + static_cast<int>(cards_.size()), record.name,
                record.describe, this);
            const QPoint home(Scaled(233 * column + 30), y + Scaled(20));
            card->setGeometry(QRect(home, QSize(Scaled(225), Scaled(38))));
            card->setSelected(chosen(record.name));
            card->show();
            cards_.push_back(card);
            cardHomes_.push_back(home);
        }
    }
    // The height ends 50 px below the last row's y; with no cards at all it comes out negative.
    contentHeight_ = y + Scaled(50);
    update();
}

void CGalleryTypeDlg::ScrollTo(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    // Moving each card from its stored home rather than by the difference keeps positions exact
    // over any number of scrolls.
    for (size_t i = 0; i < cards_.size(); ++i)
        cards_[i]->move(cardHomes_[i] - QPoint(0, offset_));
    update();
}

QRect CGalleryTypeDlg::headingRect(int k) const
{
    if (k < 0 || static_cast<size_t>(k) >= headings_.size())
        return {};
    // In design units, each heading lies 32 px lower per earlier heading and 46 per earlier row.
    // Example: heading 1 after two rows has its top at 20 + 32 + 92 = 144, just above its first
    // card at 166.
    const int top = 20 + 32 * k + 46 * headings_[static_cast<size_t>(k)].rowsBefore;
    return DesignRect(31, top, 952, top + 20).translated(0, -offset_);
}

void CGalleryTypeDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setFont(UiFont(FontMediumBold));
    p.setPen(skin::kTextDark);
    for (size_t k = 0; k < headings_.size(); ++k) {
        const QRect box = headingRect(static_cast<int>(k));
        if (!box.intersects(rect()))
            continue;
        DrawElidedLine(p, box, headings_[k].title);
    }
}

void CGalleryTypeDlg::mousePressEvent(QMouseEvent* event)
{
    // The pane is a window of its own: a press on it does not move the chooser.
    event->accept();
}

} // namespace blockdock
