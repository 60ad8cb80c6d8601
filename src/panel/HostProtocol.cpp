// The host's side of the protocol: copy-data codes 411 to 416, UM_HOST_COMMAND codes 0 to 6,
// and the rules for hiding and closing the panel.

#include "PanelController.h"

#include "AdService.h"
#include "DataRoot.h"
#include "Decimal.h"
#include "DisplayScale.h"
#include "FavouritesService.h"
#include "FileOps.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelView.h"
#include "RecentList.h"
#include "ShowLibrary.h"
#include "TabModel.h"
#include "TimerService.h"

#include <QFileInfo>

namespace blockdock {
namespace {

// The wParam codes of UM_HOST_COMMAND that handleHostCommand switches on; codes 2, 3 and 4 act
// only when lParam names the host window.
constexpr std::uint64_t kFavouritesCommand = 0;
constexpr std::uint64_t kShow = 1;
constexpr std::uint64_t kEnd = 2;
constexpr std::uint64_t kHide = 3;
constexpr std::uint64_t kClearOperation = 4;
constexpr std::uint64_t kSetUserNumber = 5;
constexpr std::uint64_t kSignOut = 6;

// After a show, the right-edge repaint timer fires this many milliseconds later.
constexpr int kShowRepaintMs = 400;
// Blocking pause on the panel thread between leaving a search and opening what the host asked for.
constexpr int kOpenAfterSearchPauseMs = 500;

// Splits the identity copy-data text into the user number before it and the token after it.
const QString kIdentitySeparator = QStringLiteral("&^&");

// True for text that starts with either a backslash or a slash directly followed by
// kFavouritesText; anything else is opened as a library name.
bool IsFavouritesPath(const QString& text)
{
    return text.startsWith(u'\\' + kFavouritesText) || text.startsWith(u'/' + kFavouritesText);
}

} // namespace

// Only the reload and open codes return true to the host; every other code, known or not, ends in
// false.
bool PanelController::handleCopyData(std::uint32_t code, QString text)
{
    // The text ends at its first zero character, as a C string would.
    if (const qsizetype end = text.indexOf(QChar(0)); end >= 0)
        text.truncate(end);

    switch (code) {
    case kCopyDataReload:
        // Reload acts only when the text contains kFavouritesText; waitingForHostSignIn stays set
        // for the whole load, and the grid is shown only when loadFavourites answers 1 (loaded).
        if (text.contains(kFavouritesText)) {
            leaveSearchIfActive();
            state_.waitingForHostSignIn = true;
            if (services_.favourites.loadFavourites() == 1)
                view_.showControl(kThumbnailGrid, true);
            state_.waitingForHostSignIn = false;
        }
        return true;
    case kCopyDataOpen:
        // A running search is left first with the selection cleared, so the open that follows is
        // not shown as a search result.
        if (searching()) {
            state_.selectedPath.clear();
            leaveSearch();
            clock_.pause(kOpenAfterSearchPauseMs);
        }
        if (IsFavouritesPath(text)) {
            state_.pendingOpenPath = text;
            openPendingPath();
        } else {
            showLibrary(text);
        }
        view_.showPanel();
        return true;
    // Kept until command 4 or the system close clears it; HostRequests::insertCode picks the
    // insert code from this word.
    case kCopyDataOperation:
        state_.hostOperation = text;
        break;
    case kCopyDataSearch:
        setMode(PanelMode::Search);
        view_.setSearchText(text);
        handleCommand(kRequestedSearchCommand);
        break;
    case kCopyDataUserToken:
        state_.usertoken = text;
        break;
    case kCopyDataUserIdentity: {
        // Only the first separator splits. Without one, the number counts as empty and the token
        // starts at the third character, where it would follow a separator at -1.
        const qsizetype separator = text.indexOf(kIdentitySeparator);
        // For "42&^&abc" the separator sits at 2, so userId is 42 and the token is mid(5), "abc";
        // for "abcdef" userId is 1 and the token is "cdef". An empty number before the separator
        // also gives 1.
        const QString number = separator < 0 ? QString() : text.left(separator);
        state_.userId = number.isEmpty() ? 1 : DecimalToInt(number);
        state_.usertoken = text.mid(separator + kIdentitySeparator.size());
        break;
    }
    default:
        break;
    }
    return false;
}

// Only the low 32 bits of lParam and of hostWindow are compared.
bool PanelController::isFromHost(std::int64_t lParam) const
{
    return static_cast<std::uint32_t>(lParam) == static_cast<std::uint32_t>(state_.hostWindow);
}

void PanelController::handleHostCommand(std::uint64_t code, std::int64_t lParam)
{
    switch (code) {
    case kFavouritesCommand:
        leaveSearchIfActive();
        // Forces the category to reload when the favourites tab is selected again.
        state_.forceCategoryReload = true;
        selectTab(kFavouritesTab, true);
        break;
    case kShow: {
        // The only place the host window is taken; lParam is stored unchecked and is what
        // isFromHost later compares with.
        state_.hostWindow = static_cast<WindowHandle>(lParam);
        view_.showPanel();
        timers_.start(kTimerRepaintRightEdge, kShowRepaintMs);
        break;
    }
    // Order: hide, save the recent list and the ads, delete the search folder under the library
    // root, then quit with 0.
    case kEnd:
        if (!isFromHost(lParam))
            return;
        view_.hidePanel();
        SaveRecentList(state_.root.get());
        services_.ads.save();
        if (const QString search = libraryRoot() + QStringLiteral("/search"); QFileInfo::exists(search))
            DeleteTree(search);
        view_.quit(0);
        break;
    case kHide:
        if (isFromHost(lParam))
            view_.hidePanel();
        break;
    case kClearOperation:
        if (isFromHost(lParam))
            state_.hostOperation.clear();
        break;
    // The low 32 bits read as signed, so 0xFFFFFFFF gives -1; any value other than -2 ends a
    // running HostRequests wait.
    case kSetUserNumber:
        state_.userId = static_cast<std::int32_t>(static_cast<std::uint32_t>(lParam));
        break;
    // Also ends a HostRequests wait, as userId becomes -1; the favourites tab is left for the
    // recently used tab because it needs a signed-in user.
    case kSignOut:
        state_.userId = -1;
        state_.usertoken.clear();
        if (inFavouritesTab()) {
            if (searching()) {
                state_.selectedPath.clear();
                leaveSearch();
            }
            selectTab(kRecentlyUsedTab, true);
        }
        break;
    default:
        break;
    }
}

void PanelController::showLibrary(const QString& name)
{
    const QString root = libraryRoot();
    switch (ShowLibrary(root, name, prompts_, services_.chooser, pump_)) {
    case ShowLibraryOutcome::Added:
        // A tab switch asked for before would clear the new selection: the library wins.
        timers_.stop(kTimerShowTab);
        state_.tabSwitchPending = false;
        state_.selectedPath = root + u'/' + name;
        state_.pendingOpenPath.clear();
        reloadLibraries();
        break;
    // The library is already listed, so it is opened like a favourites path through
    // pendingOpenPath.
    case ShowLibraryOutcome::Listed:
        state_.pendingOpenPath = u'/' + name;
        openPendingPath();
        break;
    case ShowLibraryOutcome::Refused:
        break;
    }
}

// Hides always, but saves the recent list and ads only once a show command has set the host
// window.
void PanelController::hideByCloseButton()
{
    view_.hidePanel();
    if (state_.hostWindow != 0) {
        SaveRecentList(state_.root.get());
        services_.ads.save();
    }
}

// Unlike the end command, ads are not saved and the search folder is kept.
void PanelController::handleSystemClose()
{
    state_.hostOperation.clear();
    SaveRecentList(state_.root.get());
    view_.quit(0);
}

} // namespace blockdock
