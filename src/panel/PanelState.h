#pragma once
// The panel's run-time state. It is read and changed only on the panel thread.

#include "LibraryCatalogue.h"
#include "LibraryNode.h"
#include "Message.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace blockdock {

enum class PanelMode { Browse, Search };

// One entry of the thumbnail grid. The grid keeps copies, not tree nodes: a reload of the tree
// destroys nodes while the grid still shows them.
struct GridItem {
    bool adTile = false;  // the library's ad, always at index 0
    QString title;
    QString path;
    QString description;
};

struct PanelState {
    // From the launch record, then the host's messages.
    WindowHandle hostWindow = 0;
    QString hostOperation;
    QString startClass;
    QString startSearch;

    // The signed-in user: -1 signed out, -2 waiting for the host, 1 signed in without a number,
    // 2 and above the user number.
    QString usertoken;
    int userId = -1;
    bool waitingForHostSignIn = false;
    // The user whose favourites were opened last; none yet.
    std::optional<int> favouritesUser;

    std::unique_ptr<LibraryNode> root;
    LibraryCatalogue catalogue;

    PanelMode panelMode = PanelMode::Browse;
    int currentTab = 0;
    int pendingTab = 0;
    bool tabSwitchPending = false;
    QStringList tabs;                // texts of the tab list
    std::vector<int> tabMarkers;     // -1 until set
    QString selectedPath;
    QString pendingOpenPath;
    QString statusBlockName;
    bool forceCategoryReload = false;
    int categoryCount = 0;
    bool librariesLoaded = false;
    bool favouritesToolbarShown = false;

    bool updateAvailable = false;
    bool downloadRequested = false;
    bool downloadShown = false;
    QStringList pendingLibraries;    // ordered, no duplicates
    int downloadState = 0;           // 0 none, 1 downloading, 2 installed, 3 failed
    std::int64_t lastExtractionUpdateMs = -1;

    int searchState = 0;             // 0 shown or idle, 1 running, 2 failed, 3 nothing found
    bool searchIdle = false;
    QString lastSearchText;
    int favouritesSyncState = -1;

    std::vector<GridItem> gridItems;
    std::array<QString, 18> categoryPaths;  // empty: the button is hidden
    int selectedCategory = -1;              // the button selected last
};

} // namespace blockdock
