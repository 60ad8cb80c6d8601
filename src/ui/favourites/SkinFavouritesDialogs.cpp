#include "SkinFavouritesDialogs.h"

#include "FolderChoiceDlg.h"
#include "FolderNameDlg.h"
#include "ShareDialog.h"
#include "thumbnails/DwgPreview.h"

#include <QCursor>
#include <QFileDialog>
#include <QMenu>

namespace blockdock {

int SkinFavouritesDialogs::popupMenu(const std::vector<MenuItem>& items)
{
    QMenu menu(owner_);
    for (const MenuItem& item : items) {
        if (item.command == 0)
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.command);
    }
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

QStringList SkinFavouritesDialogs::chooseDrawings()
{
    return QFileDialog::getOpenFileNames(owner_, QStringLiteral("添加图块"), QString(), QStringLiteral("图纸(*.DWG *.dwg)"));
}

bool SkinFavouritesDialogs::collectBlock(const QString& blockName, const QString& blockFile, bool forbiddenName,
                                         const QStringList& folders, const std::function<bool(const QString&)>& collect)
{
    CCollectiondlg dialog(owner_, blockName, ReadDwgPreview(blockFile), forbiddenName, folders, collect);
    return dialog.exec() == QDialog::Accepted;
}

bool SkinFavouritesDialogs::moveBlock(const QString& blockName, const QString& blockFile, const QStringList& targets,
                                      const std::function<bool(const QString&)>& move)
{
    CMoveCollectBlkDlg dialog(owner_, blockName, ReadDwgPreview(blockFile), targets, move);
    return dialog.exec() == QDialog::Accepted;
}

bool SkinFavouritesDialogs::editName(NameDialogMode mode, const QString& text,
                                     const std::function<NameAnswer(const QString&)>& accept)
{
    if (mode == NameDialogMode::NewFolder) {
        CNewFolderDlg dialog(owner_, text, accept);
        return dialog.exec() == QDialog::Accepted;
    }
    CModifyFolderDlg dialog(owner_, mode == NameDialogMode::RenameBlock, text, accept);
    return dialog.exec() == QDialog::Accepted;
}

void SkinFavouritesDialogs::shareFavourites(const QStringList& kinds, const std::function<bool()>& share)
{
    ShareDialog dialog(owner_, kinds, share);
    dialog.exec();
}

} // namespace blockdock
