#pragma once
// The chooser's scrolling pane: one heading per library type and below it that type's library
// cards, four to a row. Cards and headings scroll together.

#include "LibraryCatalogue.h"

#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace blockdock {

class CSelTypeclassButton;

class CGalleryTypeDlg : public QWidget {
    Q_OBJECT
public:
    explicit CGalleryTypeDlg(QWidget* parent);

    // Replaces every card by one per record of catalogue, in key order, with the ids 2000 + n.
    // A card starts selected when chosen(name) is true.
    void BuildCards(const LibraryCatalogue& catalogue, const std::function<bool(const QString&)>& chosen);

    const std::vector<CSelTypeclassButton*>& cards() const { return cards_; }
    int contentHeight() const { return contentHeight_; }
    int scrollOffset() const { return offset_; }
    // Moves cards and headings so that content row offset is at the pane's top.
    void ScrollTo(int offset);
    // Where heading k is drawn, at the current scroll offset.
    QRect headingRect(int k) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Heading {
        QString title;
        int rowsBefore = 0;
    };

    std::vector<CSelTypeclassButton*> cards_;
    std::vector<QPoint> cardHomes_;  // card positions at offset 0
    std::vector<Heading> headings_;
    int contentHeight_ = 0;
    int offset_ = 0;
};

} // namespace blockdock
