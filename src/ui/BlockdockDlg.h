#pragma once
// The panel's top-level window: fixed size, no system frame, always on top, everything drawn by
// the program. It shows what the controller decides, forwards the user's input to it and reports
// its controls' events through the panel's message queue.

#include "PanelPainter.h"
#include "PanelView.h"
#include "WindowDrag.h"

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>

class QLineEdit;

namespace blockdock {

class CClassListCtrl;
class CDWGListView;
class CProgressCtrlOwner;
class CSearchListCtrl;
class CSkinButton;
class CSubclassButton;
class MessagePump;
class PanelController;
class SearchService;

class CBlockdockDlg final : public QWidget, public PanelView {
    Q_OBJECT
public:
    explicit CBlockdockDlg(MessagePump& pump);
    ~CBlockdockDlg() override;

    // The window reads the controller's state to paint and hands it every input. search gives the
    // result count and whether the newest search runs.
    void setController(PanelController* controller, const SearchService* search);

    // The search result list, control 1007.
    CSearchListCtrl* searchList() const { return searchList_; }
    // The control with the id, or null for one the window does not have.
    QWidget* control(int id) const;
    // UM_THUMBNAIL_READY code 1: the grid item's file has arrived, so its picture is read anew.
    void thumbnailReady(int index);

    // The caption and picture of the grid's ad tile, none while the grid's first item is no ad
    // tile. Asked whenever the grid is filled and by refreshAdTile, after the ads have changed.
    struct AdTile {
        QString name;
        QImage picture;
    };
    void setAdTileSource(std::function<std::optional<AdTile>()> source);
    void refreshAdTile();

    void showPanel() override;
    void hidePanel() override;
    bool isPanelVisible() const override;
    void enablePanel(bool enable) override;
    void dragWindow() override;
    void quit(int exitCode) override;
    // Whether the run was ended, possibly from a modal loop before the main loop started.
    bool quitRequested() const { return quitRequested_; }
    void repaint(const PixelRect& area) override;
    void repaintAll() override;
    int clientWidth() const override;
    int clientHeight() const override;

    void showControl(int id, bool show) override;
    bool isControlVisible(int id) const override;
    void enableControl(int id, bool enable) override;
    void moveControl(int id, const PixelRect& place) override;
    void focusControl(int id) override;
    bool hasFocus(int id) const override;

    QString searchText() const override;
    void setSearchText(const QString& text) override;

    void setTabs(const QStringList& texts) override;
    int selectedTab() const override;
    void selectTab(int row) override;
    void setTabMarker(int row, int marker) override;

    void setCategoryButton(int index, const QString& path, const QString& title, const QString& tooltip) override;
    void setCategorySelected(int index, bool selected) override;

    void fillGrid(const QStringList& paths) override;
    void selectGridItem(int index) override;
    int selectedGridItem() const override;
    std::optional<PixelRect> gridItemRect(int index) const override;
    int gridClientHeight() const override;
    void renameGridItem(int index, const QString& path) override;

    void setProgress(int value) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void addButton(int id, int style, const QString& text, const QRect& place, int iconX = -1, int iconY = 0, int iconSize = 0);
    // Keeps the button under its id; its clicks become the controller's commands.
    void addCommandButton(CSkinButton* button);
    bool handleKey(const QKeyEvent& key);
    PanelPaintInput paintInput() const;
    // Repaints when what the painter draws has changed since the last paint. Runs whenever the
    // event loop runs dry, so every change of the controller's state shows, whatever its source.
    void repaintIfChanged();

    MessagePump& pump_;
    PanelController* controller_ = nullptr;
    const SearchService* search_ = nullptr;
    std::map<int, QWidget*> controls_;
    // Controls the window has no widget for yet: only whether they are shown.
    std::map<int, bool> shownWithoutWidget_;
    QLineEdit* searchEdit_ = nullptr;
    CProgressCtrlOwner* progress_ = nullptr;
    CClassListCtrl* tabList_ = nullptr;
    CDWGListView* grid_ = nullptr;
    std::function<std::optional<AdTile>()> adTileSource_;
    CSearchListCtrl* searchList_ = nullptr;
    std::array<CSubclassButton*, 18> categoryButtons_{};
    // A move by the pointer where the window system offers none (no window manager).
    bool quitRequested_ = false;
    WindowDrag drag_{*this};
    std::optional<PaintedValues> painted_;

};

} // namespace blockdock
