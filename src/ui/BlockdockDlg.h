#pragma once
// The panel's top-level window. For now a plain window with the panel's title and size that
// the host can show, hide and end; it forwards the close to the logic and keeps what the logic
// sets on its controls until the painted panel exists.

#include "PanelView.h"

#include <QStringList>
#include <QWidget>

#include <map>

namespace blockdock {

class PanelController;

class CBlockdockDlg final : public QWidget, public PanelView {
    Q_OBJECT
public:
    CBlockdockDlg();

    void setController(PanelController* controller) { controller_ = controller; }

    void showPanel() override;
    void hidePanel() override;
    bool isPanelVisible() const override;
    void enablePanel(bool enable) override;
    void dragWindow() override;
    void quit(int exitCode) override;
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
    std::optional<PixelRect> gridItemRect(int index) const override;
    void renameGridItem(int index, const QString& path) override;

    void setProgress(int value) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PanelController* controller_ = nullptr;
    std::map<int, bool> visible_;
    int focus_ = 0;
    QString searchText_;
    QStringList tabs_;
    int selectedTab_ = -1;
    QStringList grid_;
};

} // namespace blockdock
