#pragma once
// The collect and move dialogs: a block's preview and name, and a drop-down of the favourites
// folders to put it in. The accept button hides the dialog and runs the caller's action with the
// chosen folder; the dialog ends accepted when the action says so.

#include "SkinPopupDlg.h"

#include <QImage>
#include <QStringList>

#include <functional>

class QLineEdit;

namespace blockdock {

class CSkinButton;
class ShareSelComboBox;

struct FolderChoiceTexts {
    QString title;
    QString destination;
    QString accept;
};

class CFolderChoiceDlg : public CSkinPopupDlg {
    Q_OBJECT
public:
    enum Id { FolderListId = 1002, AcceptId = 1003, CancelId = 1004, CloseId = 1005 };
    using Action = std::function<bool(const QString& folder)>;

    // picture: the block's preview, null for the default picture.
    CFolderChoiceDlg(QWidget* owner, const FolderChoiceTexts& texts, const QString& name, const QImage& picture,
                     const QStringList& folders, Action action);

    QString folder() const;
    // The folder box, in dialog pixels; it moves right with the destination label's width.
    QRect folderBox() const { return folderBox_; }
    bool folderHover() const { return folderHover_; }
    bool nameHover() const { return nameHover_; }
    bool nameWarning() const { return nameWarning_; }
    // The fitted preview, as large as the square it is shown in.
    const QImage& preview() const { return preview_; }

protected:
    // Set as the accept button is pressed.
    void warnOnAccept(bool warn) { warnOnAccept_ = warn; }
    // The dialog goes out of sight before its action runs, instead of staying behind its questions.
    void hideOnAccept() { hideOnAccept_ = true; }

    void paintEvent(QPaintEvent* event) override;
    void leftPressed(const QPoint& at) override;
    void pointerMoved(const QPoint& at) override;

private:
    void acceptPressed();
    QRect nameBox() const;

    FolderChoiceTexts texts_;
    Action action_;
    QImage preview_;
    QRect folderBox_;
    int labelWidth_;
    bool folderHover_ = false;
    bool nameHover_ = false;
    bool warnOnAccept_ = false;
    bool hideOnAccept_ = false;
    bool nameWarning_ = false;
    QLineEdit* name_;
    ShareSelComboBox* folders_;
};

// Collects a block; warns about a name with characters the favourites refuse.
class CCollectiondlg : public CFolderChoiceDlg {
    Q_OBJECT
public:
    CCollectiondlg(QWidget* owner, const QString& name, const QImage& picture, bool forbiddenName,
                   const QStringList& folders, Action collect);
};

// Moves a favourites block; the name is shown without ".dwg".
class CMoveCollectBlkDlg : public CFolderChoiceDlg {
    Q_OBJECT
public:
    CMoveCollectBlkDlg(QWidget* owner, const QString& name, const QImage& picture, const QStringList& targets,
                       Action move);
};

} // namespace blockdock
