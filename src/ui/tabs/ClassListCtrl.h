#pragma once
// The tab list down the panel's left side: recently used, favourites, then one row per shown
// library, each with a status icon. Rows are drawn here; a left press on a row, or an arrow key
// that moves to it, is reported to the panel before the row becomes the selection.

#include <QListWidget>
#include <QPointer>

#include <optional>

namespace blockdock {

class CScrollBarEx;
class MessagePump;

class CClassListCtrl : public QListWidget {
    Q_OBJECT
public:
    CClassListCtrl(QWidget* parent, MessagePump& pump);
    ~CClassListCtrl() override;

    // Replaces every row; markers, selection and the hover row start afresh.
    void setTabs(const QStringList& texts);
    // The selected row, or -1.
    int selectedTab() const;
    // Selects the row and scrolls it into view. A row outside the list leaves none selected.
    void selectTab(int row);
    // Sets a row's marker (kMarkerNormal, kMarkerUpdate, kMarkerNotDownloaded) and redraws the row; a row outside the list is ignored.
    void setTabMarker(int row, int marker);
    int tabMarker(int row) const;
    // The row under the pointer, or -1.
    int hoverRow() const { return hoverRow_; }

    // Pixel height of every row: trunc(28 * s) + 1.
    static int RowHeight();
    // Pixel width of the one column.
    static int ColumnWidth();

    // Draws one row into rect (the column's part of the row).
    void drawRow(QPainter& painter, const QRect& rect, int row, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int rowAt(const QPoint& viewportPos) const;
    void setHoverRow(int row);
    void updateRow(int row);

    MessagePump& pump_;
    QPointer<CScrollBarEx> skin_;
    int hoverRow_ = -1;
    // Where the left press that went on to the list was, until its release.
    std::optional<QPointF> pressedAt_;
};

} // namespace blockdock
