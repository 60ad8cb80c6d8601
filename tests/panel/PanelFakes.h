/*
 * Recording fakes for each interface the panel controller talks to: window, host channel, prompts,
 * clock and the favourites, search, package, ad, catalogue and library-chooser services. Tests
 * arrange a case by writing the public fields that calls return, and check the outcome by reading
 * the fields and logs the calls fill in. None of the fakes blocks or does real work; waits, pauses
 * and downloads only record their arguments. PanelSurroundings owns one of each together with a
 * manual message pump and virtual timers, so time advances only when a test advances the timers.
 */
#pragma once
// Recording stand-ins for everything around the panel controller: its window, the host, the
// prompts, the clock and the subsystems it hands work to.

#include "AdService.h"
#include "CatalogueService.h"
#include "FavouritesService.h"
#include "HostChannel.h"
#include "ManualMessagePump.h"
#include "PackageService.h"
#include "PanelClock.h"
#include "PanelController.h"
#include "PanelView.h"
#include "PromptService.h"
#include "SearchService.h"
#include "ShowLibrary.h"
#include "VirtualTimerService.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace blockdock::test {

// Keeps what the controller set, and a log of the calls that matter to the tests.
class FakeView final : public PanelView {
public:
    // Showing and hiding are logged and also flip panelVisible, which isPanelVisible reports; a
    // test can set panelVisible directly to make the panel look hidden without any logged call.
    void showPanel() override { log("show"); panelVisible = true; }
    void hidePanel() override { log("hide"); panelVisible = false; }
    bool isPanelVisible() const override { return panelVisible; }
    void enablePanel(bool enable) override { log(enable ? "enable" : "disable"); }
    void dragWindow() override { log("drag"); }
    // The exit code is logged as text, e.g. quit(0) logs "quit 0", so tests compare plain strings
    // in calls.
    void quit(int exitCode) override { log("quit " + std::to_string(exitCode)); }
    // Partial repaints keep each rectangle in call order, while full repaints are only counted.
    void repaint(const PixelRect& area) override { repaints.push_back(area); }
    void repaintAll() override { ++fullRepaints; }
    // A fixed client size keeps any layout the controller derives from it the same in every run.
    int clientWidth() const override { return 755; }
    int clientHeight() const override { return 454; }

    void showControl(int id, bool show) override { visible[id] = show; }
    // A control that showControl has never touched reads as hidden; the count check also keeps the
    // const at() from throwing on an unknown id.
    bool isControlVisible(int id) const override { return visible.count(id) && visible.at(id); }
    void enableControl(int id, bool enable) override { enabled[id] = enable; }
    void moveControl(int id, const PixelRect& place) override { places[id] = place; }
    void focusControl(int id) override { focus = id; }
    bool hasFocus(int id) const override { return focus == id; }

    QString searchText() const override { return search; }
    void setSearchText(const QString& text) override { search = text; }

    // Replacing the tab texts resets the markers to one 0 per tab, so markers always has as many
    // entries as the latest tab list.
    void setTabs(const QStringList& texts) override { tabs = texts; markers.assign(static_cast<size_t>(texts.size()), 0); }
    int selectedTab() const override { return tabSelection; }
    void selectTab(int row) override { tabSelection = row; }
    // at() throws std::out_of_range for a row outside the latest tab list; markerDraws counts
    // every call, changed value or not, which lets tests see how many markers were drawn again.
    void setTabMarker(int row, int marker) override { markers.at(static_cast<size_t>(row)) = marker; ++markerDraws; }

    void setCategoryButton(int index, const QString& path, const QString& title, const QString& tooltip) override
    {
        categories[index] = {path, title, tooltip};
    }
    // Only a selection is recorded: deselecting leaves selectedCategory at the last index that was
    // selected.
    void setCategorySelected(int index, bool selected) override
    {
        if (selected)
            selectedCategory = index;
    }

    void fillGrid(const QStringList& paths) override { grid = paths; ++gridFills; }
    void selectGridItem(int index) override { gridSelection = index; }
    int selectedGridItem() const override { return gridSelection; }
    std::optional<PixelRect> gridItemRect(int index) const override
    {
        return gridRects.count(index) ? std::optional<PixelRect>(gridRects.at(index)) : std::nullopt;
    }
    int gridClientHeight() const override { return gridHeight; }
    void renameGridItem(int index, const QString& path) override { grid[index] = path; }
    void setProgress(int value) override { progress = value; }

    // Calls are appended in the order they happen, so tests can check order as well as presence.
    void log(std::string call) { calls.push_back(std::move(call)); }

    // The three texts passed to setCategoryButton, kept in categories under the button index.
    struct Category {
        QString path;
        QString title;
        QString tooltip;
    };

    std::vector<std::string> calls;
    bool panelVisible = true;
    std::map<int, bool> visible;
    std::map<int, bool> enabled;
    std::map<int, PixelRect> places;
    int focus = 0;
    QString search;
    QStringList tabs;
    std::vector<int> markers;
    int markerDraws = 0;
    // -1 means nothing selected until the controller selects a tab; gridSelection and progress use
    // the same convention.
    int tabSelection = -1;
    std::map<int, Category> categories;
    int selectedCategory = -1;
    QStringList grid;
    int gridFills = 0;
    int gridSelection = -1;
    // Rows without a rectangle here have none.
    std::map<int, PixelRect> gridRects;
    // Reported back as the grid's client height; a test can change it before the controller lays
    // out or scrolls the grid.
    int gridHeight = 300;
    int progress = -1;
    std::vector<PixelRect> repaints;
    int fullRepaints = 0;
};

// The host as the panel reaches it: alive or dead, and the log of texts and requests in order.
class FakeHost final : public HostChannel {
public:
    // post records a request only when its wParam carries this handle.
    WindowHandle self() const override { return 4242; }
    // True only for the one handle in window and only while alive; setting alive to false makes
    // the host look gone, so post and setWindowText then record nothing.
    bool isWindow(WindowHandle target) override { return alive && target == window; }
    // Only UM_HOST_REQUEST messages sent to the live host window from self() are kept, as
    // "request" followed by lParam; any other message is dropped.
    void post(WindowHandle target, const Message& message) override
    {
        if (isWindow(target) && message.id == UM_HOST_REQUEST && message.wParam == self())
            events.push_back("request " + std::to_string(message.lParam));
    }
    void setWindowText(WindowHandle target, const QString& text) override
    {
        if (isWindow(target))
            events.push_back("text " + text.toStdString());
    }

    // Walks events in order, keeps the entries with the "request " prefix and parses the number
    // after its eight characters, e.g. "request 5" gives 5; text events are skipped.
    std::vector<int> requests() const
    {
        std::vector<int> codes;
        for (const std::string& e : events) {
            if (e.rfind("request ", 0) == 0)
                codes.push_back(std::stoi(e.substr(8)));
        }
        return codes;
    }

    WindowHandle window = 77;
    bool alive = true;
    std::vector<std::string> events;
};

// Answers prompts from a queue and runs modal waits synchronously, bounded so that a wait that
// never ends fails the test instead of hanging it.
class FakePrompts final : public PromptService {
public:
    // Every prompt is kept; answers are taken from the front of the queue, and once it is empty
    // each further prompt is declined.
    bool ask(const Prompt& prompt) override
    {
        asked.push_back(prompt);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The interval is only recorded: tick runs back to back until it returns false. ticks is not
    // reset between waits, so beforeTick sees the count over the whole test.
    void waitModally(int intervalMs, const std::function<bool()>& tick) override
    {
        waitInterval = intervalMs;
        ++waits;
        for (int i = 0; i < 1000; ++i) {
            if (beforeTick)
                beforeTick(ticks);
            ++ticks;
            if (!tick())
                return;
        }
        ADD_FAILURE() << "the wait never ended";
    }

    std::vector<Prompt> asked;
    std::deque<bool> answers;
    // Runs before each tick with the number of ticks so far, as the host's messages would.
    std::function<void(int)> beforeTick;
    int ticks = 0;
    int waits = 0;
    int waitInterval = 0;
};

// nowMs reads the virtual timer service, so it moves only when the test advances the timers; the
// hour and the random draw are fixed fields, and pause records its length without waiting.
class FakeClock final : public PanelClock {
public:
    explicit FakeClock(const VirtualTimerService& timers) : timers_(timers) {}
    std::int64_t nowMs() const override { return timers_.now(); }
    int localHour() const override { return hour; }
    int randomBelow100() override { return draw; }
    void pause(int ms) override { pauses.push_back(ms); }

    int hour = 12;
    int draw = 0;
    std::vector<int> pauses;

private:
    // Held by reference, so the timer service must outlive the clock; PanelSurroundings declares
    // timers before clock.
    const VirtualTimerService& timers_;
};

class FakeFavourites final : public FavouritesService {
public:
    // Counts the load, records whether the controller was waiting for host sign-in at that moment
    // (false when no flag is wired), then runs onLoad so a test can change the library tree before
    // the controller sees loadResult.
    int loadFavourites() override
    {
        ++loads;
        loadedWhileWaiting.push_back(waitingFlag ? *waitingFlag : false);
        if (onLoad)
            onLoad();
        return loadResult;
    }
    bool openFavouriteFolder(const QString& path) override { opened << path; return true; }
    void reloadFavourites() override {}
    void renameFolder(const QString& path) override { renamedFolders << path; }
    // Records the path and returns renameTo, which is empty unless the test sets it.
    QString renameBlock(const QString& path) override { renamedBlocks << path; return renameTo; }
    void runCommand(int command) override { commands.push_back(command); }
    int checkMigration() override { return migration; }
    void startLegacyUpload() override {}
    int querySyncStatus() override { return syncStatus; }
    void reportUploadEnded() override {}
    // Records the block name, ignores the second argument and returns collectInto, which is
    // std::nullopt unless set.
    std::optional<QString> collectBlock(const QString& name, const QString&) override
    {
        collected << name;
        return collectInto;
    }
    void queueMissingFile(int index) override { missing.push_back(index); }
    bool isFileDownloadQueued() const override { return downloadQueued; }
    void fetchQueuedFiles(bool) override {}
    void fileDownloadEnded(int, std::int64_t) override {}
    void startNextFileDownload() override {}
    void menuEvent(int, std::int64_t) override {}

    int loadResult = 0;
    int loads = 0;
    const bool* waitingFlag = nullptr;
    std::vector<bool> loadedWhileWaiting;
    std::function<void()> onLoad;
    QStringList opened;
    QStringList renamedFolders;
    QStringList renamedBlocks;
    QString renameTo;
    std::vector<int> commands;
    int migration = 1;
    int syncStatus = 1;
    std::optional<QString> collectInto;
    QStringList collected;
    std::vector<int> missing;
    bool downloadQueued = false;
};

// rows is both what showResults stores and what rowCount, row, setRowState and setAutoDownload
// read or edit, so a test can seed rows directly; index access uses at() and throws out of range.
class FakeSearch final : public SearchService {
public:
    void startOnlineSearch(const QString& text) override { started << text; }
    bool currentSearchFinished() const override { return finished; }
    void forgetSearches() override {}
    int currentTicket() const override { return ticket; }
    void forgetTicket(int t) override { forgotten.push_back(t); }
    void clearDisplayed() override { ++clears; }
    void showResults(const std::vector<SearchRow>& shown) override { rows = shown; ++shows; }
    int rowCount() const override { return static_cast<int>(rows.size()); }
    SearchRow row(int index) const override { return rows.at(static_cast<size_t>(index)); }
    void setRowState(int index, int state) override { rows.at(static_cast<size_t>(index)).state = state; }
    void setAutoDownload(int index, bool on) override { rows.at(static_cast<size_t>(index)).autoDownload = on; }
    void redrawRow(int) override {}
    void markCollected(const QString& path) override { collectedPaths.insert(path); }
    bool isCollected(const QString& path) const override { return collectedPaths.count(path) != 0; }
    bool isQueued(int) const override { return false; }
    // Every download request is accepted and its row index recorded.
    bool enqueueBlockDownload(int index) override { enqueued.push_back(index); return true; }
    void dropPendingDownloads() override {}
    void downloadProgress(int, std::int64_t) override {}
    void rememberPaintedRow(int) override {}
    void autoDownloadPaintedRows() override {}
    void rowAction(int code, std::int64_t) override { actions.push_back(code); }

    QStringList started;
    bool finished = false;
    int ticket = 0;
    std::vector<int> forgotten;
    int clears = 0;
    int shows = 0;
    std::vector<SearchRow> rows;
    std::set<QString> collectedPaths;
    std::vector<int> enqueued;
    std::vector<int> actions;
};

class FakePackages final : public PackageService {
public:
    void startInstall() override { ++installs; }
    // Reports running only as set by the test; startInstall counts calls but does not change it.
    bool installRunning() const override { return running; }
    int installs = 0;
    bool running = false;
};

class FakeAds final : public AdService {
public:
    void load() override { ++loads; }
    void save() override { ++saves; }
    // A library has an ad while its name is in withAd; tests add or clear names between refreshes.
    bool hasAd(const QString& library) const override { return withAd.contains(library); }
    void openAd(const QString& library) override { opened << library; }
    QStringList withAd;
    QStringList opened;
    int loads = 0;
    int saves = 0;
};

class FakeCatalogue final : public CatalogueService {
public:
    void startRefresh() override { ++refreshes; }
    // Counts the fetch and returns reply, empty unless the test fills it.
    QString fetchCatalogue() override { ++fetches; return reply; }
    int refreshes = 0;
    int fetches = 0;
    QString reply;
};

class FakeChooser final : public LibraryChooser {
public:
    // Counts each opening and returns result, false unless set.
    bool open() override { ++opens; return result; }
    int opens = 0;
    bool result = false;
};

// Everything around a panel controller but its window: the deterministic pump, the virtual
// clock, and a fake of each service.
struct PanelSurroundings {
    // Members are built in declaration order: the pump before timers, which takes its address, and
    // timers before clock, which keeps a reference to them.
    ManualMessagePump pump;
    VirtualTimerService timers{&pump};
    FakeHost host;
    FakePrompts prompts;
    FakeClock clock{timers};
    FakeFavourites favourites;
    FakeSearch search;
    FakePackages packages;
    FakeAds ads;
    FakeCatalogue catalogue;
    FakeChooser chooser;

    // Bundles the six service fakes for the controller; the view, pump, timers, prompts, host and
    // clock reach it through PanelPlatform instead.
    PanelServices services() { return {favourites, search, packages, ads, catalogue, chooser}; }
};

} // namespace blockdock::test
