#include "SkinFavouritesDialogs.h"

// Placeholder until the dialogs exist: every window is dismissed at once.

namespace blockdock {

int SkinFavouritesDialogs::popupMenu(const std::vector<MenuItem>&) { return 0; }
QStringList SkinFavouritesDialogs::chooseDrawings() { return {}; }
bool SkinFavouritesDialogs::collectBlock(const QString&, const QString&, bool, const QStringList&,
                                         const std::function<bool(const QString&)>&) { return false; }
bool SkinFavouritesDialogs::moveBlock(const QString&, const QString&, const QStringList&,
                                      const std::function<bool(const QString&)>&) { return false; }
bool SkinFavouritesDialogs::editName(NameDialogMode, const QString&, const std::function<NameAnswer(const QString&)>&)
{
    return false;
}
void SkinFavouritesDialogs::shareFavourites(const QStringList&, const std::function<bool()>&) {}

} // namespace blockdock
