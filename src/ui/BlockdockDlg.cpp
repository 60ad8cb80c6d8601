/*
 * Builds the panel window and turns Qt events into calls on the PanelController. Every control is
 * created at a fixed place and recorded under its id, so the controller reaches controls by id
 * through showControl, enableControl and the like. An application-wide event filter hands keys,
 * pointer moves and search focus changes to the controller before the control under them sees
 * them. Button commands and search text edits are forwarded as well. Painting is left to
 * PaintPanel, working from a snapshot of controller and search state. A hook that runs before the
 * event loop blocks repaints only when that snapshot has changed. Until setController supplies a
 * controller, painting and the forwarded events do nothing.
 */
#include "BlockdockDlg.h"

#include "DesignRect.h"
#include "DisplayScale.h"
#include "Fonts.h"
#include "PanelController.h"
#include "PanelIds.h"
#include "PanelPainter.h"
#include "SearchService.h"
#include "controls/ProgressCtrlOwner.h"
#include "controls/SkinButton.h"
#include "grid/DWGListView.h"
#include "search/SearchListCtrl.h"
#include "tabs/ClassListCtrl.h"
#include "tabs/SubclassButton.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace blockdock {
namespace {

QRect ToQRect(const PixelRect& r)
{
    return QRect(r.x, r.y, r.width, r.height);
}

// The keys the panel looks at before any control does.
std::optional<PanelKey> PanelKeyOf(int key)
{
    // Only these four keys reach the controller; Return and keypad Enter both become Enter.
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return PanelKey::Enter;
    case Qt::Key_Escape:
        return PanelKey::Escape;
    case Qt::Key_Tab:
        return PanelKey::Tab;
    case Qt::Key_F5:
        return PanelKey::F5;
    default:
        return std::nullopt;
    }
}

} // namespace

CBlockdockDlg::CBlockdockDlg(MessagePump& pump) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), pump_(pump)
{
    setWindowTitle(QStringLiteral("Plinthos-Casa"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(Scaled(755), Scaled(454));
    // Centres the window on the primary screen. Without a screen, the window keeps its default
    // position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    // createControls lays out from width(), so it must follow setFixedSize.
    createControls();
    // Keys and pointer moves are looked at before the control that has them.
    qApp->installEventFilter(this);
    // Before each wait of the event loop, the painted values are compared with the current state.
    // State changed outside any Qt event therefore still reaches the screen.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &CBlockdockDlg::repaintIfChanged);
}

CBlockdockDlg::~CBlockdockDlg()
{
    qApp->removeEventFilter(this);
}

void CBlockdockDlg::setController(PanelController* controller, const SearchService* search)
{
    controller_ = controller;
    search_ = search;
    // The search list gets the controller's state only when a controller is given; a null
    // controller detaches it.
    searchList_->setSource(search, controller ? &controller->state() : nullptr);
}

void CBlockdockDlg::addButton(int id, int style, const QString& text, const QRect& place, int iconX, int iconY, int iconSize)
{
    auto* button = new CSkinButton(id, style, this);
    button->setText(text);
    button->setGeometry(place);
    if (iconX >= 0)
        button->setSkinIcon(iconX, iconY, iconSize);
    addCommandButton(button);
}

void CBlockdockDlg::addCommandButton(CSkinButton* button)
{
    // The controller is read at click time, so buttons made before setController work once it is
    // set.
    connect(button, &CSkinButton::command, this, [this](int command) {
        if (controller_)
            controller_->handleCommand(command);
    });
    // control(id) finds widgets through this map; a repeated id would replace the earlier entry.
    controls_[button->id()] = button;
}

void CBlockdockDlg::createControls()
{
    const int w = width();
    const int top = Scaled(7);
    const int bottom = Scaled(23);
    // Builds a rect in the title strip between two LessDesign offsets from width w. The corner
    // points are inclusive, hence the minus one on the right and bottom edges.
    const auto fromRight = [&](double left, double right) {
        return QRect(QPoint(LessDesign(w, left), top), QPoint(LessDesign(w, right) - 1, bottom - 1));
    };
    // The last three numbers go to setSkinIcon as iconX, iconY and icon size; addButton skips the
    // icon when iconX is negative.
    addButton(kCloseButton, 3, {}, QRect(LessDesign(w, 24), top, Scaled(16), Scaled(16)), 160, 88, 16);
    addButton(kFeedbackButton, 11, QStringLiteral("留言"), fromRight(94, 39), 64, 88, 16);
    addButton(kStatisticsButton, 11, QStringLiteral("统计"), fromRight(149, 94), 288, 88, 16);

    searchEdit_ = new QLineEdit(this);
    searchEdit_->setFrame(false);
    searchEdit_->setFont(UiFont(FontNormal));
    searchEdit_->setGeometry(DesignRect(38, 43, 583, 60));
    connect(searchEdit_, &QLineEdit::textChanged, this, [this] {
        if (controller_)
            controller_->handleSearchTextChanged();
    });
    controls_[kSearchEdit] = searchEdit_;

    addButton(kClearSearchButton, 2, {}, DesignRect(617, 44, 633, 60), 0, 72, 14);
    addButton(kSearchButton, 6, QStringLiteral("搜索"), DesignRect(638, 40, 686, 64));
    addButton(kBackButton, 7, QStringLiteral("返回"), DesignRect(697, 40, 745, 64));
    addButton(kAddBlockButton, 4, QStringLiteral("添加图块"), DesignRect(136, 41, 216, 65), 44, 72, 14);
    addButton(kNewFolderButton, 4, QStringLiteral("新建文件夹"), DesignRect(221, 41, 317, 65), 72, 72, 14);
    addButton(kDeleteBlockButton, 4, QStringLiteral("删除图块"), DesignRect(320, 41, 400, 65), 100, 72, 14);
    addButton(kShareFavouritesButton, 4, QStringLiteral("分享收藏"), DesignRect(405, 41, 485, 65), 128, 72, 14);
    grid_ = new CDWGListView(this, pump_);
    grid_->setGeometry(DesignRect(133, 72, 745, 415));
    // The pointer passing over the grid gives it the keyboard, so the wheel scrolls it.
    grid_->viewport()->setMouseTracking(true);
    controls_[kThumbnailGrid] = grid_;
    searchList_ = new CSearchListCtrl(this, pump_);
    // The search list overlaps the grid's area; showControl decides which of the two is visible.
    searchList_->setGeometry(Scaled(7), Scaled(72), Scaled(740), Scaled(343));
    controls_[kSearchResultList] = searchList_;
    tabList_ = new CClassListCtrl(this, pump_);
    tabList_->setGeometry(Scaled(1), Scaled(76), Scaled(132), Scaled(295));
    controls_[kTabList] = tabList_;
    // Category buttons take consecutive ids from kFirstCategoryButton. They are also kept by index
    // for setCategoryButton and setCategorySelected.
    for (int i = 0; i < kCategoryButtonCount; ++i) {
        auto* button = new CSubclassButton(kFirstCategoryButton + i, pump_, this);
        addCommandButton(button);
        categoryButtons_[static_cast<size_t>(i)] = button;
    }
    addButton(kManageLibrariesButton, 12, QStringLiteral("管理图库"), DesignRect(12, 386, 99, 414), 320, 88, 16);
    // These two buttons share one rect, as do the overlay buttons below; the controller shows at
    // most the one it needs.
    addButton(kEmptyAddBlockButton, 13, QStringLiteral("添加图块"), DesignRect(352, 270, 422, 294));
    addButton(kDownloadLibraryButton, 13, QStringLiteral("下载图库"), DesignRect(352, 270, 422, 294));
    addButton(kReplaceButton, 50, QStringLiteral("替换"), DesignRect(324, 265, 394, 289));
    addButton(kKeepButton, 51, QStringLiteral("不替换"), DesignRect(414, 265, 484, 289));
    addButton(kRetryButton, 50, QStringLiteral("重试"), DesignRect(364, 265, 434, 289));
    addButton(kUpdateNowButton, 8, QStringLiteral("点击更新"), DesignRect(696, 430, 750, 446));

    progress_ = new CProgressCtrlOwner(this);
    progress_->setGeometry(DesignRect(644, 435, 746, 442));
    progress_->setColours(QColor(41, 117, 230), QColor(193, 193, 194), QColor(242, 243, 245));
    controls_[kPackageProgressBar] = progress_;

    // Every registered control, category buttons included, starts hidden except the title buttons,
    // the manage button, the tab list and the grid.
    for (const auto& [id, widget] : controls_) {
        const bool shown = id == kCloseButton || id == kFeedbackButton || id == kStatisticsButton || id == kManageLibrariesButton
            || id == kTabList || id == kThumbnailGrid;
        widget->setVisible(shown);
    }
    controls_[kDeleteBlockButton]->setEnabled(false);
    // The only reason the panel greys this button: the folder limit. Its command gives the notice.
    static_cast<CSkinButton*>(controls_[kNewFolderButton])->setDisabledReason(QStringLiteral("已达到分类上限"));
}

QWidget* CBlockdockDlg::control(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CBlockdockDlg::showPanel()
{
    // raise and activateWindow bring an already shown panel to the front and give it the keyboard.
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
    drag_.start(QCursor::pos());
}

void CBlockdockDlg::quit(int exitCode)
{
    quitRequested_ = true;
    QApplication::exit(exitCode);
}

void CBlockdockDlg::repaint(const PixelRect& area)
{
    update(ToQRect(area));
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
    // An id without a widget still keeps a shown flag, so isControlVisible can report it.
    if (QWidget* widget = control(id)) {
        // A hidden control must not keep taking the keyboard.
        if (!show && hasFocus(id))
            setFocus(Qt::OtherFocusReason);
        widget->setVisible(show);
    } else
        shownWithoutWidget_[id] = show;
}

bool CBlockdockDlg::isControlVisible(int id) const
{
    // isHidden reflects the widget's own flag, so a control counts as shown even while the window
    // itself is hidden.
    if (const QWidget* widget = control(id))
        return !widget->isHidden();
    const auto it = shownWithoutWidget_.find(id);
    // An id that was never set reads as hidden.
    return it != shownWithoutWidget_.end() && it->second;
}

void CBlockdockDlg::enableControl(int id, bool enable)
{
    // Unknown ids are ignored, here and in moveControl and focusControl.
    if (QWidget* widget = control(id))
        widget->setEnabled(enable);
}

void CBlockdockDlg::moveControl(int id, const PixelRect& place)
{
    if (QWidget* widget = control(id))
        widget->setGeometry(ToQRect(place));
}

void CBlockdockDlg::focusControl(int id)
{
    if (QWidget* widget = control(id))
        widget->setFocus(Qt::OtherFocusReason);
}

bool CBlockdockDlg::hasFocus(int id) const
{
    // The window's focus child, which it keeps while the window is inactive or hidden.
    const QWidget* widget = control(id);
    const QWidget* focus = focusWidget();
    // Focus on any descendant of the control also counts, such as a child inside the grid.
    return widget && focus && (focus == widget || widget->isAncestorOf(focus));
}

QString CBlockdockDlg::searchText() const
{
    return searchEdit_->text();
}

void CBlockdockDlg::setSearchText(const QString& text)
{
    searchEdit_->setText(text);
}

void CBlockdockDlg::setTabs(const QStringList& texts)
{
    tabList_->setTabs(texts);
}

int CBlockdockDlg::selectedTab() const
{
    return tabList_->selectedTab();
}

void CBlockdockDlg::selectTab(int row)
{
    tabList_->selectTab(row);
}

void CBlockdockDlg::setTabMarker(int row, int marker)
{
    tabList_->setTabMarker(row, marker);
}

void CBlockdockDlg::setCategoryButton(int index, const QString& path, const QString& title, const QString& tooltip)
{
    // Out-of-range indices are ignored instead of indexing past the array.
    if (index < 0 || index >= kCategoryButtonCount)
        return;
    CSubclassButton* button = categoryButtons_[static_cast<size_t>(index)];
    button->setPath(path);
    button->setText(title);
    button->setToolTip(tooltip);
}

void CBlockdockDlg::setCategorySelected(int index, bool selected)
{
    if (index >= 0 && index < kCategoryButtonCount)
        categoryButtons_[static_cast<size_t>(index)]->setSelected(selected);
}

void CBlockdockDlg::fillGrid(const QStringList& paths)
{
    grid_->SetPaths(paths);
    // The ad tile is asked for again on every fill, so the grid shows the source's current answer.
    refreshAdTile();
}

void CBlockdockDlg::setAdTileSource(std::function<std::optional<AdTile>()> source)
{
    adTileSource_ = std::move(source);
}

void CBlockdockDlg::refreshAdTile()
{
    // With no source set, or one that returns nothing, the ad tile is cleared.
    const std::optional<AdTile> ad = adTileSource_ ? adTileSource_() : std::nullopt;
    if (ad)
        grid_->setAdTile(ad->name, ad->picture);
    else
        grid_->clearAdTile();
}

void CBlockdockDlg::selectGridItem(int index)
{
    grid_->selectItem(index);
}

int CBlockdockDlg::selectedGridItem() const
{
    return grid_->selectedIndex();
}

std::optional<PixelRect> CBlockdockDlg::gridItemRect(int index) const
{
    const std::optional<QRect> rect = grid_->itemRect(index);
    // An index the grid cannot place gives nullopt; otherwise the rect is copied field by field.
    if (!rect)
        return std::nullopt;
    return PixelRect{rect->x(), rect->y(), rect->width(), rect->height()};
}

int CBlockdockDlg::gridClientHeight() const
{
    return grid_->viewport()->height();
}

void CBlockdockDlg::renameGridItem(int index, const QString& path)
{
    grid_->RenameItem(index, path);
}

void CBlockdockDlg::thumbnailReady(int index)
{
    grid_->thumbnailReady(index);
}

void CBlockdockDlg::setProgress(int value)
{
    progress_->SetPos(value);
}

bool CBlockdockDlg::handleKey(const QKeyEvent& key)
{
    const std::optional<PanelKey> panelKey = PanelKeyOf(key.key());
    // Enter on the grid inserts its selected block, as a double-click on the picture does.
    if (panelKey == PanelKey::Enter && grid_->isVisible() && grid_->hasFocus() && grid_->insertSelected())
        return true;
    // Only the Control modifier is passed on. Keys other than the four, and keys the controller
    // declines, go on to their control.
    return panelKey && controller_ && controller_->handleKey(*panelKey, key.modifiers().testFlag(Qt::ControlModifier));
}

bool CBlockdockDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Handles only widgets inside this window; events for other windows pass through untouched.
    if (!widget || widget->window() != this || !controller_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true stops the key from reaching the focused control.
        return handleKey(static_cast<const QKeyEvent&>(*event));
    case QEvent::ShortcutOverride:
        // Claim the panel's keys so no shortcut takes them first.
        if (PanelKeyOf(static_cast<QKeyEvent*>(event)->key()))
            event->accept();
        // Accepting the override does not consume it, so the key then arrives here as a KeyPress.
        return false;
    case QEvent::MouseMove:
        // A move over either control or any of its children counts, and the two ids are checked
        // separately.
        for (const int id : {kTabList, kThumbnailGrid}) {
            const QWidget* target = control(id);
            if (target && (widget == target || target->isAncestorOf(widget)))
                controller_->handleMouseMove(id);
        }
        return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Gaining and losing focus on the search edit are reported the same way.
        if (widget == searchEdit_)
            controller_->handleSearchFocusChanged();
        return false;
    default:
        return false;
    }
}

PanelPaintInput CBlockdockDlg::paintInput() const
{
    // The search counts as running only when a service exists and its current search has not
    // finished.
    const bool searchRunning = search_ && !search_->currentSearchFinished();
    // state() is read without a check, so callers must have a controller; paintEvent and
    // repaintIfChanged test for one first.
    return {controller_->state(), width(), height(), search_ ? search_->rowCount() : 0, searchRunning};
}

void CBlockdockDlg::repaintIfChanged()
{
    // Compares the last painted values with fresh ones, such as a changed search row count. The
    // whole window is repainted only when they differ.
    if (controller_ && isVisible() && painted_ != ValuesPainted(paintInput()))
        update();
}

void CBlockdockDlg::paintEvent(QPaintEvent*)
{
    if (!controller_)
        return;
    QPainter painter(this);
    const PanelPaintInput input = paintInput();
    PaintPanel(painter, input);
    // Recorded after painting, so repaintIfChanged compares against what is on screen.
    painted_ = ValuesPainted(input);
}

void CBlockdockDlg::mousePressEvent(QMouseEvent* event)
{
    // Only left presses reach the controller, with window-relative coordinates.
    if (event->button() == Qt::LeftButton && controller_)
        controller_->handleLeftPress(event->position().toPoint().x(), event->position().toPoint().y());
}

void CBlockdockDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Moves and releases on the window itself go to drag_, which dragWindow starts from the cursor
    // position.
    drag_.follow(*event);
}

void CBlockdockDlg::mouseReleaseEvent(QMouseEvent*)
{
    drag_.finish();
}

void CBlockdockDlg::closeEvent(QCloseEvent* event)
{
    // The close is always refused here; the controller decides whether and how the panel goes
    // away.
    event->ignore();
    if (controller_)
        controller_->handleSystemClose();
}

} // namespace blockdock
