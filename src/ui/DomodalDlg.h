#pragma once
// An invisible modal wait: it holds the caller in a modal loop, with the owner blocked, and asks
// tick at every interval whether to go on waiting. Messages keep being handled meanwhile; with
// no button to press, Enter does nothing.

#include <QBasicTimer>
#include <QDialog>

#include <functional>

namespace blockdock {

class CDomodalDlg : public QDialog {
    Q_OBJECT
public:
    // The wait ends at the first tick that returns false.
    CDomodalDlg(QWidget* owner, int intervalMs, std::function<bool()> tick);

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int intervalMs_;
    std::function<bool()> tick_;
    QBasicTimer timer_;
};

} // namespace blockdock
