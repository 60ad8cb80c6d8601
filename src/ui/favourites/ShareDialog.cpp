/*
 * Runs a share request on a detached worker thread while a progress bar creeps on a timer. The
 * worker answers through a shared Mailbox, whose dialog pointer the destructor clears under its
 * lock, so an answer that comes after the dialog is gone is dropped. A success waits a pause, then
 * shows 100 and the thanks line. A failure turns the share button into a retry and leaves the bar
 * where it stopped. sharing_ and shareResult_ (-1, 0, 1) choose what paintEvent draws below the
 * picture.
 */
#include "ShareDialog.h"

#include "DesignRect.h"
#include "DialogFrame.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "ShareSelComboBox.h"
#include "controls/ProgressCtrlOwner.h"
#include "controls/SkinButton.h"
#include "controls/SkinImages.h"

#include <QPainter>
#include <QTimerEvent>

#include <mutex>
#include <system_error>
#include <thread>

namespace blockdock {
namespace {

const QColor kTrack(193, 193, 194);
// Bounds of the creep: the bar starts at 5 and never passes 20 until the answer comes.
constexpr int kFirstCreep = 5;
constexpr int kLastCreep = 20;

QRect KindBox()
{
    return DesignRect(77, 214, 171, 238);
}

} // namespace

// Where a worker delivers its answer: the dialog while it exists, nobody after. A worker that
// finishes after the dialog closed finds it empty and its answer is lost.
struct ShareDialog::Mailbox {
    // Held while a worker reads dialog and while the destructor clears it, so the two never
    // overlap.
    std::mutex lock;
    ShareDialog* dialog = nullptr;
};

ShareDialog::ShareDialog(QWidget* owner, const QStringList& kinds, std::function<bool()> share, ShareTimings timings)
    : CSkinPopupDlg(owner, 250, 354, 32),
      share_(std::move(share)),
      timings_(timings),
      mailbox_(std::make_shared<Mailbox>()),
      shareButton_(addButton(ShareId, 50, QStringLiteral("分享"), QRect(Scaled(65), Scaled(275), Scaled(120), Scaled(24)))),
      cancel_(addButton(CancelId, 51, QStringLiteral("取消"), QRect(Scaled(65), Scaled(309), Scaled(120), Scaled(24)))),
      kinds_(new ShareSelComboBox(KindListId, this)),
      bar_(new CProgressCtrlOwner(this))
{
    mailbox_->dialog = this;
    addCloseButton(CloseId, 24, 7);

    kinds_->setPlace(QRect(Scaled(77), Scaled(214), Scaled(95), Scaled(24)));
    kinds_->setItemHeight(Scaled(20));
    kinds_->setItems(kinds);
    connect(kinds_, &ShareSelComboBox::requestDone, this, [this](int code) {
        if (code == 2)
            update(KindBox());
    });

    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setGeometry(Scaled(33), Scaled(232), Scaled(182), Scaled(7));
    bar_->setColours(skin::kAccentBlue, kTrack, kTrack);
    bar_->hide();

    connect(shareButton_, &QPushButton::clicked, this, &ShareDialog::startSharing);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

ShareDialog::~ShareDialog()
{
    // After this, a worker finds nullptr and posts nothing. An answer posted earlier is a queued
    // call with this object as its context, which Qt discards when the object is destroyed.
    const std::lock_guard<std::mutex> hold(mailbox_->lock);
    mailbox_->dialog = nullptr;
}

QString ShareDialog::shareKind() const
{
    return kinds_->choiceText();
}

void ShareDialog::startSharing()
{
    sharing_ = true;
    shareButton_->hide();
    kinds_->hide();
    bar_->show();
    bar_->setRange(0, 100);
    // These are reset on every press, so a retry after a failure starts the bar and the result
    // over.
    progressCount_ = kFirstCreep;
    shareResult_ = -1;
    creep_.start(timings_.creepMs, this);
    update(DesignRect(0, 190, 250, 244));

    const std::shared_ptr<Mailbox> mailbox = mailbox_;
    // The worker gets copies of the mailbox pointer and the function, never the dialog itself.
    const std::function<bool()> share = share_;
    try {
        std::thread([mailbox, share] {
            const bool ok = share();
            const std::lock_guard<std::mutex> hold(mailbox->lock);
            // The call is queued, so requestAnswered runs on the dialog's thread and not on the
            // worker.
            if (ShareDialog* dialog = mailbox->dialog)
                QMetaObject::invokeMethod(dialog, [dialog, ok] { dialog->requestAnswered(ok); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // A thread that cannot be started counts as a failed share, which offers the retry button.
        requestAnswered(false);
    }
}

void ShareDialog::requestAnswered(bool ok)
{
    // A success does not show at once: the pause timer fires pauseMs later, and the creep keeps
    // ticking meanwhile.
    if (ok)
        pause_.start(timings_.pauseMs, this);
    else
        finish(false);
}

void ShareDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == creep_.timerId()) {
        // SetPos refuses a position outside the bar's range.
        bar_->SetPos(progressCount_);
        // The first tick shows 5 and each later tick one more, stopping at 20. With 500 ms ticks
        // the bar reaches 20 on the 16th tick, about 8 seconds in.
        progressCount_ = std::min(progressCount_ + 1, kLastCreep);
    } else if (event->timerId() == pause_.timerId()) {
        pause_.stop();
        creep_.stop();
        // The bar shows 95 here, and finish then sets 100.
        bar_->SetPos(95);
        finish(true);
    }
}

void ShareDialog::finish(bool done)
{
    if (done) {
        bar_->SetPos(100);
        shareResult_ = 1;
        // Repaints the band where the thanks line replaces the two invitation lines.
        update(DesignRect(0, 138, 250, 178));
    } else {
        shareResult_ = 0;
        shareButton_->setText(QStringLiteral("重新分享"));
        shareButton_->show();
    }
    // Either outcome turns cancel into a close button.
    cancel_->setText(QStringLiteral("关闭"));
    update(DesignRect(0, 188, 250, 228));
}

void ShareDialog::leftPressed(const QPoint& at)
{
    if (!sharing_ && KindBox().contains(at))
        kinds_->dropDown();
}

void ShareDialog::pointerMoved(const QPoint& at)
{
    // While sharing, the kind box is hidden, so hover is not tracked.
    if (sharing_)
        return;
    const bool over = KindBox().contains(at);
    if (over != hoverKind_) {
        hoverKind_ = over;
        update(DesignRect(70, 210, 177, 244));
    }
}

void ShareDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintDialogFrame(p, rect());
    p.setFont(UiFont(FontNormal));
    p.setPen(Qt::black);
    DrawFittedLine(p, DesignRect(8, 6, 104, 26), QStringLiteral("分享收藏"));
    DrawSprite(p, 285, 0, 75, QPoint(85, 51));

    const auto centred = [&p](const QRect& box, const QString& text) {
        p.setFont(UiFont(FontNormal));
        DrawFittedLine(p, box, text, Qt::AlignCenter);
    };
    if (shareResult_ == 1) {
        centred(DesignRect(0, 138, 250, 178), QStringLiteral("感谢您的分享"));
    } else {
        centred(DesignRect(0, 128, 250, 168), QStringLiteral("将收藏分享给Tinydraft"));
        centred(DesignRect(0, 148, 250, 188), QStringLiteral("完善图库素材"));
    }

    if (sharing_) {
        // While the request runs, only the status line is drawn.
        if (shareResult_ == -1) {
            centred(DesignRect(0, 188, 250, 228), QStringLiteral("正在分享"));
            return;
        }
        const bool done = shareResult_ == 1;
        const QString text = done ? QStringLiteral("分享成功") : QStringLiteral("分享失败，请检查网络");
        p.setFont(UiFont(FontNormal));
        // Centres the icon, a 4-pixel gap and the text together. With Scaled(v) equal to v and
        // text 100 pixels wide, x is (232 - 100) / 2 = 66: the icon spans 66 to 80 and the text
        // starts at 84.
        const int x = (Scaled(250 - 18) - p.fontMetrics().horizontalAdvance(text)) / 2;
        // Sheet column 158 is the success icon and 172 the failure icon, both 14 units square on
        // row 72.
        DrawSkin(p, QRect(x, Scaled(201), Scaled(14), Scaled(14)), SpriteRect(done ? 158 : 172, 72, 14));
        DrawElidedLine(p, QRect(QPoint(x + Scaled(18), Scaled(188)), QPoint(Scaled(250) - 1, Scaled(228) - 1)), text);
        return;
    }
    centred(DesignRect(0, 180, 250, 220), QStringLiteral("选择种类"));
    DrawChoiceBox(p, KindBox(), hoverKind_);
    DrawDropArrow(p, QPoint(Scaled(156), Scaled(224)), QPoint(Scaled(166), Scaled(224)), QPoint(Scaled(161), Scaled(229)));
    p.setFont(UiFont(FontNormal));
    p.setPen(Qt::black);
    DrawElidedLine(p, DesignRect(84, 214, 152, 238), shareKind());
}

} // namespace blockdock
