#include "chooser/SkinLibraryChooser.h"

#include "chooser/SelClassDlg.h"

namespace blockdock {

SkinLibraryChooser::SkinLibraryChooser(QWidget* owner, LibraryCatalogue& catalogue, CatalogueService& catalogueService,
    QString libraryRoot)
    : owner_(owner), catalogue_(catalogue), catalogueService_(catalogueService), libraryRoot_(std::move(libraryRoot))
{
}

bool SkinLibraryChooser::open()
{
    CSelClassDlg dialog(owner_, catalogue_, catalogueService_, libraryRoot_);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace blockdock
