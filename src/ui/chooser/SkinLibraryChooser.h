#pragma once
// The program's library chooser: the skinned chooser window, run modally over the panel.

#include "LibraryCatalogue.h"
#include "ShowLibrary.h"

#include <QString>

class QWidget;

namespace blockdock {

class CatalogueService;

class SkinLibraryChooser final : public LibraryChooser {
public:
    // catalogue is the panel's; a reload in the chooser replaces it.
    SkinLibraryChooser(QWidget* owner, LibraryCatalogue& catalogue, CatalogueService& catalogueService, QString libraryRoot);

    bool open() override;

private:
    QWidget* owner_;
    LibraryCatalogue& catalogue_;
    CatalogueService& catalogueService_;
    QString libraryRoot_;
};

} // namespace blockdock
