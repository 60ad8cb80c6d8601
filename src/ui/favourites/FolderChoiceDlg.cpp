/*
 * Builds the collect and move dialogs on one base: a preview fitted once, a read-only name line,
 * and a folder drop-down placed after the measured destination label. The dialog paints both boxes
 * itself and passes presses in the folder box to the list. The list reports a pick with code 2,
 * and only the box is repainted. Accepting runs the caller's action with the chosen folder's text,
 * and the action's result decides whether exec returns Accepted or Rejected.
 */
#include "FolderChoiceDlg.h"

#include "Bitmaps.h"
#include "DesignRect.h"
#include "DialogFrame.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "Labels.h"
#include "ShareSelComboBox.h"
#include "controls/SkinButton.h"
#include "thumbnails/FitThumbnail.h"

#include <QFontMetricsF>
#include <QtMath>
#include <QLineEdit>
#include <QPainter>

namespace blockdock {
namespace {

const QColor kBorder(193, 193, 194);

QRect PreviewRect()
{
    return DesignRect(21, 51, 101, 131);
}

// The destination label's width in pixels, rounded up: a width rounded down would cut the label's
// last character off.
int LabelWidth(const QString& label)
{
    return qCeil(QFontMetricsF(UiFont(FontNormal)).horizontalAdvance(label));
}

} // namespace

// A null picture is replaced by the default thumbnail before fitting, so preview_ is fitted once
// here and never rescaled while painting.
CFolderChoiceDlg::CFolderChoiceDlg(QWidget* owner, const FolderChoiceTexts& texts, const QString& name,
                                   const QImage& picture, const QStringList& folders, Action action)
    : CSkinPopupDlg(owner, 400, 200, Scaled(31) + 1),
      texts_(texts),
      action_(std::move(action)),
      preview_(FitThumbnail(picture.isNull() ? DefaultThumbnail() : picture, PreviewRect().width(), PreviewRect().height())),
      labelWidth_(LabelWidth(texts.destination)),
      name_(new QLineEdit(name, this)),
      folders_(new ShareSelComboBox(FolderListId, this))
{
    name_->setObjectName(QStringLiteral("name"));
    name_->setGeometry(Scaled(165), Scaled(60), Scaled(213), Scaled(22));
    name_->setFont(UiFont(FontNormal));
    name_->setFrame(false);
    // The edit only shows the name. Its disabled palette is set to a white base and dark text so
    // that it does not look greyed out.
    name_->setEnabled(false);
    name_->setCursorPosition(0);
    // The dialog draws the box around the name and tracks the pointer over it.
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = name_->palette();
    palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::Text, skin::kTextDark);
    name_->setPalette(palette);

    // The box starts right after the label. If Scaled(v) is v and the label is 150 pixels wide,
    // the box spans x 266 to 364.
    folderBox_ = QRect(Scaled(116) + labelWidth_, Scaled(100), Scaled(98), Scaled(24));
    folders_->setPlace(folderBox_);
    folders_->setItemHeight(Scaled(16));
    folders_->setItems(folders);
    // Code 2 means the user picked an item; only the folder text inside the box changes, so only
    // the box is repainted.
    connect(folders_, &ShareSelComboBox::requestDone, this, [this](int code) {
        if (code == 2)
            update(folderBox_);
    });

    CSkinButton* accept = addButton(AcceptId, 50, texts.accept, QRect(Scaled(105), Scaled(155), Scaled(80), Scaled(24)));
    CSkinButton* cancel = addButton(CancelId, 51, QStringLiteral("取消"), QRect(Scaled(215), Scaled(155), Scaled(80), Scaled(24)));
    addCloseButton(CloseId, 21, 12);
    connect(accept, &QPushButton::clicked, this, &CFolderChoiceDlg::acceptPressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString CFolderChoiceDlg::folder() const
{
    return folders_->choiceText();
}

QRect CFolderChoiceDlg::nameBox() const
{
    return DesignRect(164, 59, 379, 83);
}

void CFolderChoiceDlg::acceptPressed()
{
    // The warning comes from the flag set at construction; the name is not checked here.
    nameWarning_ = warnOnAccept_;
    // repaint draws at once instead of queueing, because the action below runs on this thread and
    // a queued update would wait until it returns.
    repaint();
    if (hideOnAccept_)
        hide();
    // done ends exec with the action's result: a false result closes the dialog as rejected
    // instead of leaving it open.
    done(action_(folder()) ? Accepted : Rejected);
}

void CFolderChoiceDlg::leftPressed(const QPoint& at)
{
    // Only the folder box reacts to a press; the name box is for display only.
    if (folderBox_.contains(at))
        folders_->dropDown();
}

void CFolderChoiceDlg::pointerMoved(const QPoint& at)
{
    // Each box is repainted only when the pointer crosses its edge, not on every move.
    const bool overFolder = folderBox_.contains(at);
    if (overFolder != folderHover_) {
        folderHover_ = overFolder;
        update(folderBox_);
    }
    const bool overName = nameBox().contains(at);
    if (overName != nameHover_) {
        nameHover_ = overName;
        update(nameBox());
    }
}

void CFolderChoiceDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintDialogFrame(p, rect(), kBorder);
    p.setFont(UiFont(FontNormal));
    p.setPen(skin::kTextDark);
    DrawFittedLine(p, DesignRect(8, 6, 104, 26), texts_.title);
    p.setFont(UiFont(FontNormal));
    DrawFittedLine(p, DesignRect(116, 60, 200, 80), QStringLiteral("图块名："));
    p.setFont(UiFont(FontNormal));
    // The label ends where the folder box begins.
    DrawElidedLine(p, QRect(Scaled(116), Scaled(103), labelWidth_, Scaled(123) - Scaled(103)), texts_.destination);

    DrawChoiceBox(p, folderBox_, folderHover_);
    DrawChoiceBox(p, nameBox(), nameHover_);
    // w is added to every x below so the arrow and the folder text move right with the folder box.
    const int w = labelWidth_;
    DrawDropArrow(p, QPoint(Scaled(197) + w, Scaled(110)), QPoint(Scaled(209) + w, Scaled(110)),
                  QPoint(Scaled(203) + w, Scaled(116)));
    p.setFont(UiFont(FontNormal));
    p.setPen(skin::kTextDark);
    // The text starts 11 pixels inside the box and ends one pixel before the arrow at 197 + w.
    // FitLabel shortens it to that width before it is drawn.
    const QRect folderLine(QPoint(Scaled(127) + w, Scaled(100)), QPoint(Scaled(116 + 80) + w - 1, Scaled(124) - 1));
    DrawElidedLine(p, folderLine, FitLabel(folder(), p.font(), folderLine.width()));

    // Fitted to the square it is shown in, so copied as it is.
    p.drawImage(PreviewRect().topLeft(), preview_);

    // This is set only by acceptPressed, so the line first appears after a press and then stays.
    if (nameWarning_) {
        p.setPen(skin::kWarningRed);
        DrawFittedLine(p, DesignRect(164, 38, 378, 58), QStringLiteral("包含特殊字符，请修改"), Qt::AlignRight | Qt::AlignVCenter);
    }
}

CCollectiondlg::CCollectiondlg(QWidget* owner, const QString& name, const QImage& picture, bool forbiddenName,
                               const QStringList& folders, Action collect)
    : CFolderChoiceDlg(owner,
                       {QStringLiteral("收藏图块"), QStringLiteral("收藏到：Plinthos>我的收藏>"), QStringLiteral("收藏")},
                       name, picture, folders, std::move(collect))
{
    // forbiddenName only decides whether the red line shows at accept; collecting still runs
    // either way.
    warnOnAccept(forbiddenName);
    // The upload may take long; the dialog has said all it can.
    hideOnAccept();
}

// remove drops every occurrence of ".dwg" and matches case, so "a.DWG" keeps its ending.
CMoveCollectBlkDlg::CMoveCollectBlkDlg(QWidget* owner, const QString& name, const QImage& picture,
                                       const QStringList& targets, Action move)
    : CFolderChoiceDlg(owner,
                       {QStringLiteral("移动图块"), QStringLiteral("移动到：Plinthos>我的收藏>"), QStringLiteral("移动")},
                       QString(name).remove(QStringLiteral(".dwg")), picture, targets, std::move(move))
{
}

} // namespace blockdock
