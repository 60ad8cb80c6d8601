/*
 * Implements the favourites dialogs the panel asks for, all on one owner window. Each method
 * builds its dialog on the stack, runs it modally with exec and turns the outcome into a return
 * value. Block previews are read from the block's drawing file. The caller's functions are passed
 * through and run by the dialogs themselves. The drawing chooser also reads and writes the
 * last-used folder in settings.
 */
#include "SkinFavouritesDialogs.h"

#include "FolderChoiceDlg.h"
#include "FolderNameDlg.h"
#include "Settings.h"
#include "ShareDialog.h"
#include "StandardFolders.h"
#include "thumbnails/DwgPreview.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace blockdock {
namespace {

const QString kAddBlockFolder = QStringLiteral("addBlockDir");

// Where the chooser opens: the folder drawings were last added from while it exists, else the
// user's Documents, else home.
QString DrawingsFolder(const Settings& settings)
{
    const QString last = settings.text(kAddBlockFolder, {});
    // A stored folder that no longer exists is ignored instead of opening the chooser somewhere
    // invalid.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = DocumentsFolder();
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

int SkinFavouritesDialogs::popupMenu(const std::vector<MenuItem>& items)
{
    QMenu menu(owner_);
    for (const MenuItem& item : items) {
        // Command 0 makes a separator, and 0 is also the return value for a dismissed menu, so no
        // real command can use it.
        if (item.command == 0)
            menu.addSeparator();
        else
            menu.addAction(item.text)->setData(item.command);
    }
    // This blocks at the pointer until an item is chosen or the menu is dismissed.
    const QAction* chosen = menu.exec(QCursor::pos());
    return chosen ? chosen->data().toInt() : 0;
}

QStringList SkinFavouritesDialogs::chooseDrawings()
{
    // Qt's own chooser: in Chinese like the panel (the application loads Qt's translations), and
    // above the always-on-top panel, where a desktop's chooser may open behind it.
    QFileDialog chooser(owner_, QStringLiteral("添加图块"), DrawingsFolder(settings_), QStringLiteral("图纸(*.DWG *.dwg)"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setFileMode(QFileDialog::ExistingFiles);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    const QStringList files = chooser.selectedFiles();
    // Only the first file's folder is remembered. A failed write only warns, and the chosen files
    // are still returned.
    if (!files.isEmpty() && !settings_.setText(kAddBlockFolder, QFileInfo(files.front()).absolutePath()))
        qWarning("blockdock: cannot remember the folder drawings were added from in %s", qUtf8Printable(settings_.path()));
    return files;
}

bool SkinFavouritesDialogs::collectBlock(const QString& blockName, const QString& blockFile, bool forbiddenName,
                                         const QStringList& folders, const std::function<bool(const QString&)>& collect)
{
    // If the preview image is null, the dialog shows its default picture.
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
    // Only the new-folder dialog closes on Escape; both rename modes share one dialog, with the
    // block flag choosing its label.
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
    // The result is not used, because the dialog itself shows whether sharing succeeded.
    dialog.exec();
}

} // namespace blockdock
