#pragma once
// The search result list (control 1007): one tall row per result of the panel's online search,
// drawn by SearchRowPainter, with the skinned scroll bar. It keeps no result data, only the
// previews of the rows it has shown and where the pointer is. Before rows are painted it makes
// their previews from their block files and tells the panel they came into view; button presses
// and double-clicks are sent to the panel with the row as lParam.

#include "SearchListView.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <cstdint>
#include <map>

namespace blockdock {

class CScrollBarEx;
class MessagePump;
class SearchService;
struct PanelState;

class CSearchListCtrl final : public QAbstractScrollArea, public SearchListView {
    Q_OBJECT
public:
    CSearchListCtrl(QWidget* parent, MessagePump& pump);
    ~CSearchListCtrl() override;

    // The rows and the panel's last search text, the keyword every row highlights.
    void setSource(const SearchService* results, const PanelState* state);

    void setRowCount(int n) override;
    void redrawRow(int row) override;
    void refreshPreview(int row) override;
    bool isRowVisible(int row) const override;

    int rowCount() const { return rowCount_; }
    // The row's rectangle in viewport pixels, in view or not.
    QRect rowRect(int row) const;
    // The row at a viewport point, -1 for none.
    int rowAt(const QPoint& point) const;
    int hoverRow() const { return hoverRow_; }
    int hoverPart() const { return hoverPart_; }
    int selectedRow() const { return selectedRow_; }
    // The previews made so far, for tests and benchmarks.
    int previewCount() const { return static_cast<int>(previews_.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateScrollRange();
    // Makes the missing previews of rows first to last.
    void preparePreviews(int first, int last);
    void send(std::uint64_t code, int row);
    void select(int row);

    MessagePump& pump_;
    const SearchService* results_ = nullptr;
    const PanelState* state_ = nullptr;
    QPointer<CScrollBarEx> skin_;
    int rowCount_ = 0;
    int hoverRow_ = -1;
    int hoverPart_ = 0;
    int selectedRow_ = -1;
    // Made previews by row; a row without a picture of its own gets the shared default cell.
    std::map<int, QImage> previews_;
    QImage defaultCell_;
};

} // namespace blockdock
