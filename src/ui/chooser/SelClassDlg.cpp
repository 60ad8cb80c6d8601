/*
 * Runs the library chooser, which picks which libraries are shown and in what order. The
 * constructor reads the current choices into selection_, keyed by a three-digit choice number and
 * the name. It then builds the card pane from catalogue_ or, when the catalogue is empty, shows a
 * reload screen. Card clicks add or remove keyed entries, the scroll bar and wheel move the pane,
 * and "完成" writes selection_ back in choice order. Finish is the only code that sets finishing_,
 * which closeEvent requires before it lets the dialog close.
 */
#include "chooser/SelClassDlg.h"

#include "CatalogueService.h"
#include "DesignRect.h"
#include "DialogFrame.h"
#include "ElidedText.h"
#include "DisplayScale.h"
#include "Fonts.h"
#include "Labels.h"
#include "PopTipDlg.h"
#include "PromptService.h"
#include "ShowLibrary.h"
#include "ShowList.h"
#include "Trace.h"
#include "chooser/GalleryTypeDlg.h"
#include "chooser/SelTypeclassButton.h"
#include "controls/ScrollBarRv.h"
#include "controls/SkinButton.h"
#include "controls/SkinColours.h"
#include "controls/SkinImages.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace blockdock {
namespace {

// Cards clicked closer together than this count once.
constexpr std::int64_t kClickGuardMs = 200;
constexpr int kWheelStep = 15;
// Scroll moves up to these sizes are collected before the pane follows.
constexpr int kScrollThreshold = 8;
constexpr int kDragScrollThreshold = 18;
// The order of choosing is kept in three digits.
constexpr int kMaxChoiceNumber = 999;

// Milliseconds since the first call: the timer starts once, on first use, and every later call
// reads the same timer.
std::int64_t MonotonicMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

// The number is zero-padded to three digits so keys sort by choice order: ChoiceKey(12, "abc")
// gives "012abc", and mid(3) gives the name back.
QString ChoiceKey(int number, const QString& name)
{
    return QString::asprintf("%03d", number) + name;
}

} // namespace

// With no clock passed, the click guard measures time with MonotonicMs.
CSelClassDlg::CSelClassDlg(QWidget* owner, LibraryCatalogue& catalogue, CatalogueService& catalogueService,
    QString libraryRoot, Clock clock)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      catalogue_(catalogue),
      catalogueService_(catalogueService),
      libraryRoot_(std::move(libraryRoot)),
      clock_(clock ? std::move(clock) : Clock(MonotonicMs)),
      close_(new CSkinButton(CloseId, 3, this)),
      clear_(new CSkinButton(ClearId, 54, this)),
      done_(new CSkinButton(DoneId, 53, this)),
      pane_(new CGalleryTypeDlg(this)),
      scrollBar_(new CScrollBarRv(this, QCursor(Qt::PointingHandCursor)))
{
    setModal(true);
    setWindowTitle(QStringLiteral("图库管理"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(Scaled(980), Scaled(710));

    close_->setSkinIcon(160, 88, 16);
    close_->setGeometry(LessDesign(Scaled(980), 24), Scaled(7), Scaled(16), Scaled(16));
    clear_->setText(QStringLiteral("清空选择"));
    clear_->setGeometry(Scaled(893), Scaled(65), Scaled(60), Scaled(15));
    done_->resize(Scaled(160), Scaled(36));
    // No button reacts to Enter as the default; keyPressEvent also swallows Enter.
    for (CSkinButton* button : {close_, clear_, done_})
        button->setAutoDefault(false);
    pane_->setGeometry(Scaled(1), Scaled(89), Scaled(960), Scaled(540));
    // The bar stands 17 px in from the right edge, beside the 960 px pane, and is as tall as the
    // pane.
    scrollBar_->setGeometry(width() - Scaled(17), Scaled(99), Scaled(6), Scaled(540));

    connect(close_, &CSkinButton::command, this, [this] { Finish(QDialog::Rejected); });
    connect(clear_, &CSkinButton::command, this, [this] { OnClear(); });
    // One button serves both states, so its text and place change together with failed_ here, in
    // the constructor and in BuildPane.
    connect(done_, &CSkinButton::command, this, [this] { failed_ ? OnReload() : OnDone(); });
    connect(scrollBar_, &CScrollBarRv::scrolled, this, [this](int code) { OnScrolled(code); });

    // The choices are read before the failed check, so a later reload builds its cards already
    // marked from them.
    LoadSelection();
    // An empty catalogue gives the failed screen: the pane stays hidden and the button becomes
    // "重新加载" near the middle.
    failed_ = catalogue_.empty();
    if (failed_) {
        done_->setText(QStringLiteral("重新加载"));
        done_->move(Scaled(820) / 2, Scaled(381));
        pane_->hide();
    } else {
        BuildPane();
    }
    // Runs in both states; with failed_ set it hides the bar.
    LayOutScrollBar();
}

void CSelClassDlg::LoadSelection()
{
    const std::vector<ShownLibrary> shown = ReadShowList(libraryRoot_);
    // The list order becomes choice numbers 1, 2, 3…; a longer list is cut at 999 so the numbers
    // keep three digits.
    const int count = std::min(static_cast<int>(shown.size()), kMaxChoiceNumber);
    for (int i = 0; i < count; ++i)
        selection_.emplace(ChoiceKey(i + 1, shown[static_cast<size_t>(i)].name), shown[static_cast<size_t>(i)].describe);
    if (static_cast<int>(shown.size()) > count)
        qCWarning(lcBlockdock) << "Show.xml lists" << shown.size() << "libraries; the chooser keeps the first" << count;
}

void CSelClassDlg::BuildPane()
{
    done_->setText(QStringLiteral("完成"));
    done_->move(Scaled(820) / 2, Scaled(653));
    // A card starts selected when any key, with its number dropped, equals the card's name.
    pane_->BuildCards(catalogue_, [this](const QString& name) {
        return std::any_of(selection_.begin(), selection_.end(), [&name](const auto& entry) { return entry.first.mid(3) == name; });
    });
    // BuildCards makes new cards each time, so their signals are connected anew after each build.
    for (CSelTypeclassButton* card : pane_->cards())
        connect(card, &CSkinButton::command, this, [this](int id) { OnCardClicked(id); });
    pane_->show();
    // A fresh pane sits at offset 0; this value lets LayOutScrollBar move it when the bar's
    // position is not 0.
    appliedPosition_ = 0;
}

void CSelClassDlg::LayOutScrollBar()
{
    // The pane's last 10 px lie outside the scrolled range. Example: content 700 and visible 530
    // give the range 0–170; content of 530 or less gives an empty range.
    const int visible = pane_->height() - Scaled(10);
    const int content = pane_->contentHeight();
    scrollable_ = !failed_ && visible < content;
    if (scrollable_) {
        const int maximum = content - visible;
        // Clamping keeps the old position valid when a rebuilt pane is shorter.
        scrollBar_->SetScrollState(0, maximum, visible, std::clamp(scrollBar_->position(), 0, maximum));
    } else {
        // An empty range hides the bar.
        scrollBar_->SetScrollState(0, 0, visible, 0);
    }
    // The pane moves only when its applied position differs from the bar's, as after a clamp.
    if (scrollBar_->position() != appliedPosition_) {
        appliedPosition_ = scrollBar_->position();
        pane_->ScrollTo(appliedPosition_);
    }
}

void CSelClassDlg::OnCardClicked(int id)
{
    // A click within 200 ms of the last accepted one is dropped. The time is stored before the id
    // check, so even a click that maps to no card restarts the guard.
    const std::int64_t now = clock_();
    if (clicked_ && now - lastClickMs_ < kClickGuardMs)
        return;
    clicked_ = true;
    lastClickMs_ = now;

    // Ids below 2000 wrap to a huge size_t and fail the bounds check, as ids past the last card
    // do.
    const size_t index = static_cast<size_t>(id - 2000);
    if (index >= pane_->cards().size())
        return;
    CSelTypeclassButton* card = pane_->cards()[index];
    const QString name = card->name();
    if (card->selected()) {
        // Every entry of the name goes, so a name listed twice in "Show.xml" cannot stay chosen
        // behind an unselected card.
        std::erase_if(selection_, [&name](const auto& entry) { return entry.first.mid(3) == name; });
        card->setSelected(false);
        return;
    }
    // Keys sort by number, so the last key holds the highest one: keys "003a" and "010b" give 11.
    int number = selection_.empty() ? 1 : selection_.rbegin()->first.left(3).toInt() + 1;
    // Example: keys "005a" and "999b" would need 1000; they become "001a" and "002b", and the new
    // choice takes 3. When 999 entries remain, nothing is added.
    if (number > kMaxChoiceNumber) {
        // Numbers run out after many choices in one session: number the choices afresh, in order.
        std::map<QString, QString> renumbered;
        int n = 0;
        for (const auto& [key, describe] : selection_)
            renumbered.emplace(ChoiceKey(++n, key.mid(3)), describe);
        selection_ = std::move(renumbered);
        number = n + 1;
        if (number > kMaxChoiceNumber)
            return;
    }
    // The number is above every number in use, so this key is new.
    selection_.emplace(ChoiceKey(number, name), card->describe());
    card->setSelected(true);
}

void CSelClassDlg::OnClear()
{
    for (CSelTypeclassButton* card : pane_->cards())
        card->setSelected(false);
    selection_.clear();
}

void CSelClassDlg::OnDone()
{
    // The map's order is choice order, so the libraries are saved in the order they were chosen,
    // with the numbers stripped.
    std::vector<ShownLibrary> libraries;
    libraries.reserve(selection_.size());
    for (const auto& [key, describe] : selection_)
        libraries.push_back({key.mid(3), describe});
    // If the list cannot be written, a prompt about the library root is shown, and the chooser
    // closes as rejected whichever button is pressed.
    if (!WriteShowList(libraryRoot_, libraries)) {
        const Prompt prompt = LibraryRootPrompt(libraryRoot_);
        CPopTipDlg tip(this);
        tip.SetupPrompt(prompt.caption, prompt.twoButtons, prompt.line1, prompt.line2, prompt.okText, prompt.cancelText);
        tip.ShowPrompt();
        Finish(QDialog::Rejected);
        return;
    }
    Finish(QDialog::Accepted);
}

void CSelClassDlg::OnReload()
{
    // Fetches and parses into the shared catalogue again; if it is still empty, the failed screen
    // stays as it is.
    ParseCatalogue(catalogue_, catalogueService_.fetchCatalogue(), libraryRoot_);
    if (catalogue_.empty())
        return;
    failed_ = false;
    BuildPane();
    LayOutScrollBar();
    update();
}

void CSelClassDlg::OnScrolled(int code)
{
    const int position = scrollBar_->position();
    const int moved = position - appliedPosition_;
    // Small moves are gathered: the pane follows after more than 8 px (18 while the thumb is
    // dragged) from where it last moved, or at either end, so it always reaches 0 and the maximum.
    // Example: from 0, a move to 6 waits and a move to 9 applies.
    const int threshold = code == CScrollBarRv::ThumbTrack ? kDragScrollThreshold : kScrollThreshold;
    if (std::abs(moved) > threshold || position == scrollBar_->minimum() || position == scrollBar_->maximum()) {
        pane_->ScrollTo(position);
        appliedPosition_ = position;
    }
}

void CSelClassDlg::Finish(int result)
{
    // closeEvent accepts only while finishing_ is set, so done() is bracketed by it; afterwards,
    // close requests from outside are refused again.
    finishing_ = true;
    done(result);
    finishing_ = false;
}

void CSelClassDlg::paintEvent(QPaintEvent*)
{
    using namespace skin;
    QPainter p(this);
    const int w = width();
    PaintDialogFrame(p, rect());

    // The failed screen draws only the frame, icon and message; the reload button is a child and
    // draws itself.
    if (failed_) {
        const int icon = Scaled(70);
        DrawSkin(p, QRect((w - icon) / 2, Scaled(265), icon, icon), SpriteRect(363, 0, 70));
        p.setFont(UiFont(FontNormal));
        p.setPen(kTextLight);
        DrawFittedLine(p, QRect(QPoint(0, Scaled(333)), QPoint(w - 1, Scaled(373) - 1)),
            QStringLiteral("图库获取失败，请先检查网络"), Qt::AlignCenter);
        return;
    }

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    p.setFont(UiFont(FontNormal));
    p.setPen(kTextDark);
    DrawFittedLine(p, DesignRect(8, 6, 104, 26), QStringLiteral("图库管理"), left);
    const QString title = QStringLiteral("选择图库");
    p.setFont(UiFont(FontLargeBold));
    DrawFittedLine(p, DesignRect(40, 49, 980, 89), title, left);
    // The hint starts right after the title's measured width.
    const int hintLeft = Scaled(40) + MeasureLabel(title, UiFont(FontLarge)).width();
    p.setFont(UiFont(FontMedium));
    p.setPen(kTextLight);
    DrawFittedLine(p, QRect(QPoint(hintLeft, Scaled(50)), QPoint(w - 1, Scaled(90) - 1)), QStringLiteral("（点击添加/删减图库）"), left);
    // A 4 px vertical accent bar stands to the left of the title.
    p.setPen(QPen(kAccentBlue, Scaled(4), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(Scaled(31), Scaled(61), Scaled(31), Scaled(77));
}

void CSelClassDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Keyboard focus goes to the scroll bar instead of a button.
    scrollBar_->setFocus();
}

void CSelClassDlg::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Presses on the pane never get here, since the pane accepts them; a left press on the
    // chooser's own surface starts a window drag.
    if (event->button() == Qt::LeftButton)
        drag_.start(event->globalPosition().toPoint());
}

void CSelClassDlg::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    drag_.follow(*event);
}

void CSelClassDlg::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    drag_.finish();
}

void CSelClassDlg::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Only the vertical angle counts, and each event moves 15 px in its direction whatever its
    // size.
    const int delta = event->angleDelta().y();
    if (!scrollable_ || delta == 0)
        return;
    const int position = std::clamp(scrollBar_->position() + (delta > 0 ? -kWheelStep : kWheelStep),
        scrollBar_->minimum(), scrollBar_->maximum());
    // The bar is updated first so OnScrolled reads the new position; 15 exceeds the 8 px line
    // threshold, so each wheel step moves the pane.
    scrollBar_->SetScrollState(scrollBar_->minimum(), scrollBar_->maximum(), scrollBar_->page(), position);
    OnScrolled(delta > 0 ? CScrollBarRv::LineUp : CScrollBarRv::LineDown);
}

void CSelClassDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter, Escape and Alt+F4 would end the chooser without "完成" or the close button.
    const int key = event->key();
    // These keys are accepted and dropped; every other key gets the dialog's usual handling.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape
        || (key == Qt::Key_F4 && event->modifiers().testFlag(Qt::AltModifier))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CSelClassDlg::closeEvent(QCloseEvent* event)
{
    // Only the close button and "完成" end the chooser; a request from outside is refused.
    if (finishing_)
        event->accept();
    else
        event->ignore();
}

} // namespace blockdock
