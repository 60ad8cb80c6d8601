#include "BlockdockDlg.h"

#include "DisplayScale.h"
#include "PanelController.h"
#include "PanelIds.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace blockdock {

CBlockdockDlg::CBlockdockDlg()
{
    setWindowTitle(QStringLiteral("Plinthos-Casa"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(Scaled(755), Scaled(454));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // What the window shows at creation.
    for (const int id : {kCloseButton, kFeedbackButton, kStatisticsButton, kTabList, kManageLibrariesButton, kThumbnailGrid})
        visible_[id] = true;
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

bool CBlockdockDlg::isPanelVisible() const
{
    return isVisible();
}

void CBlockdockDlg::enablePanel(bool enable)
{
    setEnabled(enable);
}

void CBlockdockDlg::dragWindow()
{
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

void CBlockdockDlg::quit(int exitCode)
{
    QApplication::exit(exitCode);
}

void CBlockdockDlg::repaint(const PixelRect& area)
{
    update(area.x, area.y, area.width, area.height);
}

void CBlockdockDlg::repaintAll()
{
    update();
}

int CBlockdockDlg::clientWidth() const
{
    return width();
}

int CBlockdockDlg::clientHeight() const
{
    return height();
}

void CBlockdockDlg::showControl(int id, bool show)
{
    visible_[id] = show;
}

bool CBlockdockDlg::isControlVisible(int id) const
{
    const auto it = visible_.find(id);
    return it != visible_.end() && it->second;
}

void CBlockdockDlg::enableControl(int, bool) {}

void CBlockdockDlg::moveControl(int, const PixelRect&) {}

void CBlockdockDlg::focusControl(int id)
{
    focus_ = id;
}

bool CBlockdockDlg::hasFocus(int id) const
{
    return focus_ == id;
}

QString CBlockdockDlg::searchText() const
{
    return searchText_;
}

void CBlockdockDlg::setSearchText(const QString& text)
{
    searchText_ = text;
}

void CBlockdockDlg::setTabs(const QStringList& texts)
{
    tabs_ = texts;
    selectedTab_ = -1;
}

int CBlockdockDlg::selectedTab() const
{
    return selectedTab_;
}

void CBlockdockDlg::selectTab(int row)
{
    selectedTab_ = row;
}

void CBlockdockDlg::setTabMarker(int, int) {}

void CBlockdockDlg::setCategoryButton(int, const QString&, const QString&, const QString&) {}

void CBlockdockDlg::setCategorySelected(int, bool) {}

void CBlockdockDlg::fillGrid(const QStringList& paths)
{
    grid_ = paths;
}

void CBlockdockDlg::selectGridItem(int) {}

std::optional<PixelRect> CBlockdockDlg::gridItemRect(int) const
{
    return std::nullopt;
}

void CBlockdockDlg::renameGridItem(int index, const QString& path)
{
    if (index >= 0 && index < grid_.size())
        grid_[index] = path;
}

void CBlockdockDlg::setProgress(int) {}

void CBlockdockDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (controller_)
        controller_->handleSystemClose();
}

} // namespace blockdock
