#pragma once
// The new-folder and rename dialogs: one name edit of at most 50 characters and a line that says
// why the last name was refused. The accept button (or Enter in the edit) asks the caller, which
// closes the dialog or keeps it open with an error line; typing clears the error.

#include "FavouritesDialogs.h"
#include "SkinPopupDlg.h"

#include <functional>

class QLineEdit;

namespace blockdock {

struct FolderNameTexts {
    QString title;
    QString label;
    QString accept;
    QString failed;  // the line of error state 3
};

class CFolderNameDlg : public CSkinPopupDlg {
    Q_OBJECT
public:
    enum Id { CloseId = 2000, AcceptId = 2001, CloseTextId = 2002 };
    static constexpr int kMaxNameLength = 50;
    using Accept = std::function<NameAnswer(const QString& typed)>;

    CFolderNameDlg(QWidget* owner, const FolderNameTexts& texts, const QString& text, Accept accept);

    // 0 none, 1 name taken, 2 special characters, 3 the request failed.
    int errorState() const { return error_; }
    QString typed() const;
    // The error line of the current state, empty for none.
    QString errorLine() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void acceptPressed();
    void setError(int error);

    FolderNameTexts texts_;
    Accept accept_;
    int error_ = 0;
    QLineEdit* edit_;
};

// The one favourites dialog that Escape closes, as cancelled.
class CNewFolderDlg : public CFolderNameDlg {
    Q_OBJECT
public:
    CNewFolderDlg(QWidget* owner, const QString& proposed, Accept accept);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Renames a folder or, with the block label, a block.
class CModifyFolderDlg : public CFolderNameDlg {
    Q_OBJECT
public:
    CModifyFolderDlg(QWidget* owner, bool block, const QString& current, Accept accept);
};

} // namespace blockdock
