#pragma once
// The panel's logic: it owns PanelState and handles the host's messages, the panel's own
// messages, its timers, commands, keys and mouse presses. Toolkit-independent; the window
// forwards its events, and the host link glue forwards the host's.
//
// The member functions are spread over files by job: HostProtocol.cpp (the host's messages and
// the visibility rules), Tabs.cpp (tabs, categories, modes), PanelTimers.cpp, Commands.cpp
// (commands, keys, mouse), BlockActions.cpp (UM_PANEL_ACTION), PanelEvents.cpp (favourites and
// download events) and PanelController.cpp (start-up and dispatch).

#include "FavouritesPanel.h"
#include "HostRequests.h"
#include "LibraryTree.h"
#include "Message.h"
#include "PanelState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace blockdock {

class AdService;
class CatalogueService;
class FavouritesService;
class HostChannel;
class LibraryChooser;
class MessagePump;
class PackageService;
class PanelClock;
class PanelView;
class PromptService;
class SearchService;
class Settings;
class TimerService;

struct PanelPlatform {
    PanelView& view;
    MessagePump& pump;
    TimerService& timers;
    PromptService& prompts;
    HostChannel& host;
    Settings& settings;
    PanelClock& clock;
};

// The subsystems the controller hands work to.
struct PanelServices {
    FavouritesService& favourites;
    SearchService& search;
    PackageService& packages;
    AdService& ads;
    CatalogueService& catalogue;
    LibraryChooser& chooser;
};

enum class PanelKey { Enter, Escape, Tab, F5 };

class PanelController final : public LibraryTreePanel, public FavouritesPanel {
public:
    PanelController(const PanelPlatform& platform, const PanelServices& services);

    PanelState& state() { return state_; }
    const PanelState& state() const { return state_; }
    HostRequests& hostRequests() { return requests_; }

    // Start-up once the window exists: catalogue, ads, chooser, library tree, start-up timers.
    void initialise();

    // The copy-data result returned to the host.
    bool handleCopyData(std::uint32_t code, QString text);
    // Posted and sent messages of the panel thread.
    std::int64_t handleMessage(const Message& message);
    void handleTimer(int id);
    void handleCommand(int id);
    // True when the key was used or swallowed; the window then does nothing more with it.
    bool handleKey(PanelKey key, bool ctrl);
    // The pointer moved over a control.
    void handleMouseMove(int controlId);
    // A left press on the panel's own surface, in pixels.
    void handleLeftPress(int x, int y);
    void handleSearchFocusChanged();
    void handleSearchTextChanged();
    // The system close of the window: the run ends.
    void handleSystemClose();

    // The tab and mode model.
    void selectTab(int index, bool markInList) override;
    void showTab(int index);
    void setMode(PanelMode target);
    void openPendingPath() override;
    int rebuildTabs();
    void showFavouritesToolbar(bool show);

    // LibraryTreePanel
    void libraryReloaded(const LibraryNode& library, bool categoryAdded) override;
    void reloadFavourites() override;

    // FavouritesPanel
    void reopenSelectedCategory() override;
    bool afterCollecting(const QString& blockPath, const QString& folder) override;

private:
    // HostProtocol.cpp
    void handleHostCommand(std::uint64_t code, std::int64_t lParam);
    bool isFromHost(std::int64_t lParam) const;
    void showLibrary(const QString& name);
    void hideByCloseButton();

    // Tabs.cpp
    void showRecentlyUsed(int index);
    void selectCategory(int index);
    void hideCategoryButtons();
    void showCategoryGrid(int firstItem);
    void adsRefreshed();
    void leaveSearchIfActive();

    // Commands.cpp
    void runSearchCommand(int id);
    void leaveSearch();
    void startOnlineSearch();
    void runLocalSearch();
    void downloadLibrary(bool update);

    // BlockActions.cpp
    void handlePanelAction(int code, std::int64_t lParam);
    void rebuildTabsAndReselect();
    void setStatusBlock(std::int64_t lParam);
    void insertBlock(int index);
    void insertSearchResult(int row);
    void collectSearchResult(int row);
    void renameFavouriteFolder(std::int64_t button);
    void renameFavouriteBlock(int index);
    void resyncShownLibraries();
    void checkForUpdate(bool hide);
    void refreshTabMarkers();
    void localSearchFallback(int ticket);
    void clickGridItem(int index);
    void repaintStatusLine();

    // PanelEvents.cpp
    void handleFavouritesEvent(int code, std::int64_t lParam);
    void handleDownloadProgress(std::uint64_t wParam, std::int64_t lParam);
    void showFavouritesEmptyState();

    // PanelTimers.cpp
    void handleStartClassTimer();
    void handleStartSearchTimer();
    void handleCatalogueRefreshTimer();

    void post(std::uint32_t id, std::int64_t code, std::int64_t lParam = 0);
    void send(std::uint32_t id, std::int64_t code, std::int64_t lParam = 0);
    void reloadLibraries();
    QString libraryRoot() const;
    QString currentTabText() const;
    bool validTab(int index) const;
    bool inFavouritesTab() const { return state_.currentTab == 1; }
    bool searching() const { return state_.panelMode == PanelMode::Search; }

    PanelView& view_;
    MessagePump& pump_;
    TimerService& timers_;
    PromptService& prompts_;
    HostChannel& host_;
    Settings& settings_;
    PanelClock& clock_;
    PanelServices services_;
    PanelState state_;
    HostRequests requests_;

    // Ticks of the start-up timers 1002 and 1003.
    int startClassTicks_ = 0;
    int startSearchTicks_ = 0;
    // The last accepted search command, for the 450 ms spacing.
    std::optional<std::int64_t> lastSearchCommandMs_;
};

} // namespace blockdock
