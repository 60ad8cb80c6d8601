/*
 * Holds the shared body of the new-folder and rename dialogs: a length-capped name edit, an accept
 * button tied to the caller's Accept function, and an error state from 0 to 3. The error state
 * picks both the red line's text and the edit frame's colour. The caller's NameAnswer accepts,
 * rejects, or keeps the dialog open with a new error. setError repaints only the line and the
 * frame, and any edit of the text clears a shown error.
 */
#include "FolderNameDlg.h"

#include "DesignRect.h"
#include "DialogFrame.h"
#include "ElidedText.h"
#include "Fonts.h"
#include "controls/SkinButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace blockdock {
namespace {

const QColor kEditFrame(183, 183, 183);

QRect ErrorLineRect()
{
    return DesignRect(135, 49, 315, 69);
}

QRect EditFrameRect()
{
    return DesignRect(31, 76, 315, 107);
}

} // namespace

CFolderNameDlg::CFolderNameDlg(QWidget* owner, const FolderNameTexts& texts, const QString& text, Accept accept)
    : CSkinPopupDlg(owner, 347, 183, Scaled(30)), texts_(texts), accept_(std::move(accept)), edit_(new QLineEdit(this))
{
    edit_->setObjectName(QStringLiteral("name"));
    edit_->setGeometry(DesignRect(36, 80, 309, 101));
    edit_->setFont(UiFont(FontNormal));
    edit_->setFrame(false);
    edit_->setMaxLength(kMaxNameLength);
    // The text is set before textChanged is connected below, so the proposed name does not count
    // as an edit.
    edit_->setText(text);
    // Selecting everything lets the first keystroke replace the proposed name.
    edit_->selectAll();
    edit_->setFocus();

    addCloseButton(CloseId, 24, 7);
    CSkinButton* acceptButton = addButton(AcceptId, 50, texts.accept, DesignRect(80, 138, 160, 162));
    CSkinButton* closeText = addButton(CloseTextId, 51, QStringLiteral("关闭"), DesignRect(190, 138, 270, 162));

    connect(closeText, &QPushButton::clicked, this, &QDialog::reject);
    connect(acceptButton, &QPushButton::clicked, this, &CFolderNameDlg::acceptPressed);
    // Enter clicks the accept button, so both paths run acceptPressed with the same text.
    connect(edit_, &QLineEdit::returnPressed, acceptButton, &QPushButton::click);
    // Any change to the text, even one character, clears a shown error until the next press.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (error_ > 0)
            setError(0);
    });
}

QString CFolderNameDlg::typed() const
{
    return edit_->text();
}

QString CFolderNameDlg::errorLine() const
{
    switch (error_) {
    case 1:
        return QStringLiteral("已有此文件，请修改");
    case 2:
        return QStringLiteral("文件名含有特殊字符，请重新输入");
    case 3:
        return texts_.failed;
    default:
        return {};
    }
}

void CFolderNameDlg::acceptPressed()
{
    const NameAnswer answer = accept_(edit_->text());
    switch (answer.kind) {
    case NameAnswer::Accept:
        accept();
        break;
    case NameAnswer::Cancel:
        reject();
        break;
    case NameAnswer::StayOpen:
        // An error outside 0 to 3 leaves the current state as it was. An error of 0 clears the
        // line while the dialog stays open.
        if (answer.error >= 0 && answer.error <= 3)
            setError(answer.error);
        break;
    }
}

void CFolderNameDlg::setError(int error)
{
    // Setting the same state again repaints nothing.
    if (error == error_)
        return;
    error_ = error;
    // The edit's frame turns red with the line.
    update(ErrorLineRect());
    update(EditFrameRect());
}

void CFolderNameDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintDialogFrame(p, rect());
    p.setFont(UiFont(FontNormal));
    p.setPen(skin::kTextDark);
    DrawFittedLine(p, DesignRect(11, 0, 100, 30), texts_.title);
    p.setFont(UiFont(FontBold));
    DrawFittedLine(p, DesignRect(31, 49, 109, 69), texts_.label);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(error_ > 0 ? skin::kWarningRed : kEditFrame, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel pen on pixel centres inside EditFrameRect, so the
    // line stays sharp and within the area setError repaints.
    p.drawRoundedRect(QRectF(EditFrameRect()).adjusted(0.5, 0.5, -0.5, -0.5), 1, 1);
    p.restore();

    // The frame above turns red for any error, and this line supplies the reason; errorLine is
    // empty for state 0.
    if (error_ > 0) {
        p.setFont(UiFont(FontNormal));
        p.setPen(skin::kWarningRed);
        DrawFittedLine(p, ErrorLineRect(), errorLine(), Qt::AlignRight | Qt::AlignVCenter);
    }
}

CNewFolderDlg::CNewFolderDlg(QWidget* owner, const QString& proposed, Accept accept)
    : CFolderNameDlg(owner,
                     {QStringLiteral("新建文件夹"), QStringLiteral("文件夹名："), QStringLiteral("新建"),
                      QStringLiteral("新建文件夹失败，请重试")},
                     proposed, std::move(accept))
{
}

void CNewFolderDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes this dialog as rejected; every other key goes to the base dialog's own
    // handling.
    if (event->key() == Qt::Key_Escape)
        reject();
    else
        CFolderNameDlg::keyPressEvent(event);
}

// The block flag changes only the label; the title, button and failure line are the same for
// folders and blocks.
CModifyFolderDlg::CModifyFolderDlg(QWidget* owner, bool block, const QString& current, Accept accept)
    : CFolderNameDlg(owner,
                     {QStringLiteral("重命名"), block ? QStringLiteral("图块名") : QStringLiteral("文件夹名："),
                      QStringLiteral("重命名"), QStringLiteral("更改名称失败，请重试")},
                     current, std::move(accept))
{
}

} // namespace blockdock
