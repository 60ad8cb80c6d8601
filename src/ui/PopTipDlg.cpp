/*
 * Builds and runs the modal message box. The constructor creates the three skin buttons and wires
 * ok to accept, and cancel and close to reject. SetupPrompt stores the texts and places the
 * buttons, and ShowPrompt centres the box over its owner and runs it. paintEvent draws only what
 * SetupPrompt stored, so SetupPrompt must come before ShowPrompt.
 */
#include "PopTipDlg.h"

#include "CentreOverOwner.h"
#include "DesignRect.h"
#include "DialogFrame.h"
#include "ElidedText.h"
#include "DisplayScale.h"
#include "Fonts.h"
#include "controls/SkinButton.h"
#include "controls/SkinColours.h"

#include <QPainter>

namespace blockdock {

CPopTipDlg::CPopTipDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      ok_(new CSkinButton(OkId, 50, this)),
      cancel_(new CSkinButton(CancelId, 51, this)),
      close_(new CSkinButton(CloseId, 3, this))
{
    setModal(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(Scaled(347), Scaled(183));
    for (CSkinButton* button : {ok_, cancel_})
        button->resize(Scaled(80), Scaled(24));
    close_->setSkinIcon(160, 88, 16);
    // The close button is a 16 px square near the top right corner of the 347 px wide box.
    close_->setGeometry(LessDesign(Scaled(347), 24), Scaled(7), Scaled(16), Scaled(16));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void CPopTipDlg::SetupPrompt(const QString& caption, bool twoButtons, const QString& line1, const QString& line2,
    const QString& okText, const QString& cancelText)
{
    caption_ = caption;
    line1_ = line1;
    line2_ = line2;
    ok_->setText(okText);
    cancel_->setText(cancelText);
    // Cancel is always placed, even when it stays hidden, so a later two-button setup finds it in
    // place.
    cancel_->move(Scaled(184), Scaled(138));
    cancel_->setVisible(twoButtons);
    // A lone ok is centred: Scaled(267) / 2 is (347 − 80) / 2, the box width less the button
    // width, halved.
    ok_->move(twoButtons ? Scaled(74) : Scaled(267) / 2, Scaled(138));
}

bool CPopTipDlg::ShowPrompt()
{
    CentreOverOwner(*this);
    return exec() == QDialog::Accepted;
}

void CPopTipDlg::paintEvent(QPaintEvent*)
{
    using namespace skin;
    QPainter p(this);
    PaintDialogFrame(p, rect());
    p.setFont(UiFont(FontNormal));
    p.setPen(kTextDark);
    DrawFittedLine(p, DesignRect(8, 6, 104, 26), caption_, Qt::AlignLeft | Qt::AlignVCenter);
    p.setFont(UiFont(FontNormal));
    // A single line uses the band 76–96, whose middle, 86, is also the middle of the 64–108 span
    // the two lines share.
    if (line2_.isEmpty()) {
        DrawFittedLine(p, DesignRect(0, 76, 347, 96), line1_, Qt::AlignCenter);
    } else {
        DrawFittedLine(p, DesignRect(0, 64, 347, 84), line1_, Qt::AlignCenter);
        p.setFont(UiFont(FontNormal));
        DrawFittedLine(p, DesignRect(0, 88, 347, 108), line2_, Qt::AlignCenter);
    }
}

} // namespace blockdock
