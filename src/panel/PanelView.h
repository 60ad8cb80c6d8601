#pragma once
// What the panel logic asks of its window. src/ui implements it; tests record the calls.
// Positions and sizes are in pixels; the logic scales design values itself.

#include <QString>
#include <QStringList>

#include <optional>

namespace blockdock {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class PanelView {
public:
    virtual ~PanelView() = default;

    // The window. showPanel makes it topmost and visible without moving or sizing it and brings
    // it to the top.
    virtual void showPanel() = 0;
    virtual void hidePanel() = 0;
    virtual bool isPanelVisible() const = 0;
    virtual void enablePanel(bool enable) = 0;
    // Starts moving the window with the pointer, as a press on a caption does.
    virtual void dragWindow() = 0;
    // Ends the panel's run; the process then exits with exitCode.
    virtual void quit(int exitCode) = 0;
    virtual void repaint(const PixelRect& area) = 0;
    virtual void repaintAll() = 0;
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;

    // Child controls by id (PanelIds.h).
    virtual void showControl(int id, bool show) = 0;
    virtual bool isControlVisible(int id) const = 0;
    virtual void enableControl(int id, bool enable) = 0;
    virtual void moveControl(int id, const PixelRect& place) = 0;
    virtual void focusControl(int id) = 0;
    virtual bool hasFocus(int id) const = 0;

    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;

    // The tab list. setTabs replaces every row and clears the markers.
    virtual void setTabs(const QStringList& texts) = 0;
    virtual int selectedTab() const = 0;
    // Selects the row and scrolls it into view.
    virtual void selectTab(int row) = 0;
    // 0 normal, 1 update available, 2 not downloaded; redraws the row.
    virtual void setTabMarker(int row, int marker) = 0;

    // Category button index (control kFirstCategoryButton + index): the folder it stands for,
    // its title and its tooltip.
    virtual void setCategoryButton(int index, const QString& path, const QString& title, const QString& tooltip) = 0;
    virtual void setCategorySelected(int index, bool selected) = 0;

    // The thumbnail grid holds file paths; an empty path is the ad tile.
    virtual void fillGrid(const QStringList& paths) = 0;
    // Selects and focuses the item and scrolls it into view.
    virtual void selectGridItem(int index) = 0;
    // The first selected item; -1 when none is.
    virtual int selectedGridItem() const = 0;
    // The item's rectangle in grid coordinates; none when it cannot be obtained.
    virtual std::optional<PixelRect> gridItemRect(int index) const = 0;
    // The height of the grid's item area.
    virtual int gridClientHeight() const = 0;
    virtual void renameGridItem(int index, const QString& path) = 0;

    // The package progress bar, 0 to 100.
    virtual void setProgress(int value) = 0;
};

} // namespace blockdock
