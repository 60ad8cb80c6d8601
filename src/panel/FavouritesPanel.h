#pragma once
// What the favourites operations ask of the panel controller once the server has answered:
// switching and reshowing tabs and categories, and the question after a block was collected.
// Panel thread only.

#include <QString>

namespace blockdock {

class FavouritesPanel {
public:
    virtual ~FavouritesPanel() = default;

    // Switches to the tab after the short tab-switch delay; markInList also selects its row.
    virtual void selectTab(int index, bool markInList) = 0;
    // Opens pendingOpenPath: its tab, then the category of that path.
    virtual void openPendingPath() = 0;
    // Clicks the selected category button again; with forceCategoryReload set it reloads.
    virtual void reopenSelectedCategory() = 0;
    // The block at blockPath was collected into the favourites folder named folder: remembers it
    // and asks whether to view it, which switches to that folder. True when the user chose to.
    virtual bool afterCollecting(const QString& blockPath, const QString& folder) = 0;
};

} // namespace blockdock
