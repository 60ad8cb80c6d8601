/*
 * Opens the skinned chooser modally over its owner on the catalogue given through useCatalogue,
 * and tells the caller whether the dialog was accepted.
 */
#include "chooser/SkinLibraryChooser.h"

#include "CentreOverOwner.h"
#include "chooser/SelClassDlg.h"

namespace blockdock {

SkinLibraryChooser::SkinLibraryChooser(QWidget* owner, CatalogueService& catalogueService, QString libraryRoot)
    : owner_(owner), catalogueService_(catalogueService), libraryRoot_(std::move(libraryRoot))
{
}

bool SkinLibraryChooser::open()
{
    if (!catalogue_)
        return false;
    // The dialog lives on the stack only for this exec, so each open builds its cards afresh from
    // the current catalogue.
    CSelClassDlg dialog(owner_, *catalogue_, catalogueService_, libraryRoot_);
    CentreOverOwner(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace blockdock
