#pragma once
// The thumbnail grid of the panel (control 2213): the blocks of the open folder as pictures with
// their names underneath. It holds file paths only. Just before items are painted, the grid
// makes the missing pictures of the items in view from the previews their DWG files carry, and
// keeps them until the next SetPaths. Clicks and missing files are reported to the panel through
// its message pump, with the item index as lParam.

#include <QImage>
#include <QListView>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>

namespace blockdock {

class CScrollBarEx;
class MessagePump;
class ThumbnailModel;

class CDWGListView final : public QListView {
    Q_OBJECT
public:
    CDWGListView(QWidget* parent, MessagePump& pump);
    ~CDWGListView() override;

    // Shows these files, in this order; an empty path is the ad tile. Reads nothing.
    void SetPaths(const QStringList& paths);
    // The item's file got a new name: new label, same picture; redrawn at once.
    void RenameItem(int index, const QString& newPath);
    // The item's file has arrived: the redraw reads its preview.
    void thumbnailReady(int index);

    // What item 0 shows while its path is empty.
    void setAdTile(const QString& name, const QImage& picture);
    void clearAdTile();

    // The panel's control id, 2213; also the object name.
    int id() const;
    int count() const;
    QString path(int index) const;
    // -1 when nothing is selected.
    int selectedIndex() const;
    // Selects and focuses the item and scrolls it into view.
    void selectItem(int index);
    // Enter on the grid: the selected item is inserted exactly as a double-click on its picture
    // asks. False when nothing is selected.
    bool insertSelected();
    // The item's rectangle in the grid's client (viewport) coordinates, in view or not.
    std::optional<QRect> itemRect(int index) const;

    // Which part of which item lies under a viewport point.
    enum class Part { None, Picture, Label };
    std::pair<int, Part> hitTest(const QPoint& point) const;
    // Only the picture and the label count as the item.
    QModelIndex indexAt(const QPoint& point) const override;

    // The pictures made so far (null until an item is first shown), for tests and benchmarks.
    QImage picture(int index) const;
    bool pictureFromFile(int index) const;
    int pictureCount() const;
    // Bytes held by the pictures; a picture shared by several items counts once.
    qint64 pictureBytes() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Arrows, Home, End, Page Up and Page Down move the selection; the panel hears of it as of a
    // press, so the status line follows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Items in one row of the grid, and rows in one page of the view.
    int itemsPerRow() const;
    int rowsPerPage() const;
    // The first and last item whose rectangles meet area; first > last when none do.
    std::pair<int, int> itemsIn(const QRect& area) const;
    void requestRange(int first, int last);
    void post(std::uint32_t message, std::uint64_t code, int index);

    MessagePump& pump_;
    ThumbnailModel* model_;
    QPointer<CScrollBarEx> skin_;
    QImage defaultCell_;  // the fitted DefaultThumbnail, shared by every item that shows it
    bool inDoubleClick_ = false;
};

} // namespace blockdock
