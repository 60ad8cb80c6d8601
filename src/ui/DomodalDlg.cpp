#include "DomodalDlg.h"

#include <QTimerEvent>

namespace blockdock {

CDomodalDlg::CDomodalDlg(QWidget* owner, int intervalMs, std::function<bool()> tick)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), intervalMs_(intervalMs), tick_(std::move(tick))
{
    setModal(true);
    // Shown as far as the modal loop is concerned, never on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    setGeometry(0, 0, 0, 0);
}

void CDomodalDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    timer_.start(intervalMs_, this);
}

void CDomodalDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId())
        return QDialog::timerEvent(event);
    if (!tick_()) {
        timer_.stop();
        accept();
    }
}

} // namespace blockdock
