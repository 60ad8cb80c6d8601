#pragma once
// The panel's top-level window. For now a plain window with the panel's title and size that
// the host can show, hide and end; it forwards messages, timers and the close to the logic.

#include "PanelView.h"

#include <QWidget>

namespace blockdock {

class PanelController;

class CBlockdockDlg final : public QWidget, public PanelView {
    Q_OBJECT
public:
    CBlockdockDlg();

    void setController(PanelController* controller) { controller_ = controller; }

    void showPanel() override;
    void hidePanel() override;
    void repaint(int x, int y, int width, int height) override;
    int clientWidth() const override;
    int clientHeight() const override;
    void quit(int exitCode) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PanelController* controller_ = nullptr;
};

} // namespace blockdock
