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
    SkinLibraryChooser(QWidget* owner, CatalogueService& catalogueService, QString libraryRoot);
    // The panel's catalogue, which a reload in the chooser replaces. The panel's logic is made
    // after its chooser, so the catalogue comes in later, before the first open.
    void useCatalogue(LibraryCatalogue& catalogue) { catalogue_ = &catalogue; }
    // False, writing nothing, until a catalogue is in use.
    bool open() override;

private:
    QWidget* owner_;
    LibraryCatalogue* catalogue_ = nullptr;
    CatalogueService& catalogueService_;
    QString libraryRoot_;
};

} // namespace blockdock
