#pragma once
// The share dialog: the user picks a kind, presses "分享", and a worker runs the share request
// while the bar creeps from 5 to 20; success shows after a pause of its own, failure offers
// "重新分享".

#include "SkinPopupDlg.h"

#include <QBasicTimer>
#include <QStringList>

#include <functional>
#include <memory>

namespace blockdock {

class CProgressCtrlOwner;
class CSkinButton;
class ShareSelComboBox;

// The bar creeps at every creep interval; success shows a pause after the server's answer.
struct ShareTimings {
    int creepMs = 500;
    int pauseMs = 2000;
};

class ShareDialog : public CSkinPopupDlg {
    Q_OBJECT
public:
    enum Id { ShareId = 1001, CancelId = 1002, KindListId = 1003, CloseId = 1005, ProgressId = 2223 };
    enum TimerId { CreepTimer = 1001, PauseTimer = 1002 };

    // kinds in list order; share runs on a worker at each press and says whether it succeeded.
    ShareDialog(QWidget* owner, const QStringList& kinds, std::function<bool()> share, ShareTimings timings = {});
    ~ShareDialog() override;

    bool sharing() const { return sharing_; }
    // -1 running, 0 failed, 1 done.
    int shareResult() const { return shareResult_; }
    int progressCount() const { return progressCount_; }
    bool hoverKind() const { return hoverKind_; }
    // The kind shown; the first kind at opening.
    QString shareKind() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void leftPressed(const QPoint& at) override;
    void pointerMoved(const QPoint& at) override;

private:
    struct Mailbox;

    void startSharing();
    void requestAnswered(bool ok);
    void finish(bool done);

    std::function<bool()> share_;
    ShareTimings timings_;
    std::shared_ptr<Mailbox> mailbox_;
    bool sharing_ = false;
    int shareResult_ = -1;
    bool hoverKind_ = false;
    int progressCount_ = 5;
    QBasicTimer creep_;
    QBasicTimer pause_;
    CSkinButton* shareButton_;
    CSkinButton* cancel_;
    ShareSelComboBox* kinds_;
    CProgressCtrlOwner* bar_;
};

} // namespace blockdock
