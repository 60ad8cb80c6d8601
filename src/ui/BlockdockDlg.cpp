#include "BlockdockDlg.h"

#include "DisplayScale.h"
#include "PanelController.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace blockdock {

CBlockdockDlg::CBlockdockDlg()
{
    setWindowTitle(QStringLiteral("Plinthos-Casa"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(Scaled(755), Scaled(454));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void CBlockdockDlg::showPanel()
{
    show();
    raise();
    activateWindow();
}

void CBlockdockDlg::hidePanel()
{
    hide();
}

void CBlockdockDlg::repaint(int x, int y, int width, int height)
{
    update(x, y, width, height);
}

int CBlockdockDlg::clientWidth() const
{
    return width();
}

int CBlockdockDlg::clientHeight() const
{
    return height();
}

void CBlockdockDlg::quit(int exitCode)
{
    QApplication::exit(exitCode);
}

void CBlockdockDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (controller_)
        controller_->handleSystemClose();
}

} // namespace blockdock
