/*
 * Loads the cloud favourites, runs the one-time migration of the old local favourites and forwards
 * grid file downloads to the FileDownloads member. State changes reach the panel as
 * UM_FAVOURITES_EVENT messages tagged kSetState. The legacy upload worker reports its end with
 * kSyncDone or kSyncFailed. attach must come before any other call, because state_, requests_ and
 * controller_ are dereferenced without checks. loadFavourites calls checkMigration, which may
 * start polling through the sync-status timer or start the upload worker.
 */
#include "CloudFavourites.h"

#include "FavouritesEndpoints.h"
#include "FavouritesReplies.h"
#include "FolderScan.h"
#include "HostRequests.h"
#include "InfoFiles.h"
#include "LegacyUpload.h"
#include "Message.h"
#include "MessagePump.h"
#include "PanelClock.h"
#include "PanelIds.h"
#include "PanelState.h"
#include "PanelView.h"
#include "PromptService.h"
#include "ServerReply.h"
#include "TimerService.h"

namespace blockdock {
namespace {

// Second field of a UM_FAVOURITES_EVENT message: a state change, or the legacy upload's outcome.
constexpr std::uint64_t kSetState = 5;
constexpr std::uint64_t kSyncDone = 6;
constexpr std::uint64_t kSyncFailed = 7;
// State values carried by kSetState messages.
constexpr int kQuestionOpen = 0;
constexpr int kSyncing = 2;
constexpr int kLoadFailed = 3;
constexpr int kSyncFailedState = 4;
// Interval of the kTimerSyncStatus poll, started only while the server is still processing and old
// blocks remain locally.
constexpr int kSyncPollMs = 5000;

// Results of querySyncStatus; checkMigration switches on them.
enum SyncStatus { kIdle = 0, kProcessing = 1, kUnreachable = 2 };

} // namespace

// store_ is declared after libraryRoot_, so it is built from the already moved-in root; swapping
// their declaration order would hand the store an empty string.
CloudFavourites::CloudFavourites(MessagePump& panel, PanelView& view, TimerService& timers, PromptService& prompts,
                                 FavouritesDialogs& dialogs, PanelClock& clock, QString libraryRoot)
    : panel_(panel)
    , view_(view)
    , timers_(timers)
    , prompts_(prompts)
    , dialogs_(dialogs)
    , clock_(clock)
    , libraryRoot_(std::move(libraryRoot))
    , store_(libraryRoot_)
    , downloads_(panel, view)
{
}

CloudFavourites::~CloudFavourites()
{
    // A joinable thread destroyed without join would call std::terminate.
    if (upload_.joinable())
        upload_.join();
}

void CloudFavourites::attach(PanelState& state, HostRequests& requests, FavouritesPanel& panel)
{
    state_ = &state;
    requests_ = &requests;
    controller_ = &panel;
}

void CloudFavourites::setState(int state)
{
    // send delivers synchronously; while the host sign-in is pending the state change is dropped,
    // unlike postState, which always queues it.
    if (!state_->waitingForHostSignIn)
        (void)panel_.send({UM_FAVOURITES_EVENT, kSetState, state});
}

void CloudFavourites::postState(int state)
{
    panel_.post({UM_FAVOURITES_EVENT, kSetState, state});
}

// Returns 0 on failure, 1 when loaded, or checkMigration's 2 while a migration is pending. A
// missing user id triggers a sign-in request, and a non-positive answer stops here.
int CloudFavourites::loadFavourites()
{
    if (state_->userId <= 0 && requests_->requestSignIn() <= 0)
        return 0;
    if (state_->usertoken.isEmpty()) {
        setState(kLoadFailed);
        return 0;
    }
    // Only 1 means nothing remains to migrate; 0 and 2 go back to the caller unchanged.
    if (const int migration = checkMigration(); migration != 1)
        return migration;
    if (!store_.load(*state_, [this](int state) { setState(state); }))
        return 0;
    // A folder deleted since the limit was reached makes room again.
    if (static_cast<int>(store_.index().entries().size()) < kCategoryButtonCount)
        view_.enableControl(kNewFolderButton, true);
    return 1;
}

bool CloudFavourites::openFavouriteFolder(const QString& folderPath)
{
    return store_.openFolder(*state_, folderPath);
}

void CloudFavourites::reloadFavourites()
{
    store_.rehang(*state_);
}

// Returns 1 when no migration is needed, 2 when it is waiting on the server, the user or the
// upload, and 0 on failure. The handled flag is checked before anything else, so after it is set
// no request is made.
int CloudFavourites::checkMigration()
{
    if (OldFavouritesHandled())
        return 1;
    const QString legacy = LegacyFavouritesPath(libraryRoot_);
    const bool legacyBlocks = IsExistingFolder(legacy) && FolderHasFiles(legacy);
    switch (querySyncStatus()) {
    case kProcessing:
        postState(kSyncing);
        // Without old blocks left there is nothing to wait for; the next visit looks again.
        if (legacyBlocks)
            timers_.start(kTimerSyncStatus, kSyncPollMs);
        return 2;
    case kUnreachable:
        postState(kSyncFailedState);
        return 0;
    default:
        break;
    }
    if (!legacyBlocks)
        return 1;
    const ServerReply cloud = PostEmptyForm(FavouritesListUrl(state_->usertoken));
    if (!cloud.ok) {
        (void)prompts_.ask(Notice(QStringLiteral("Plinthos"), QStringLiteral("收藏失败"), QStringLiteral("请先连接网络，然后重试")));
        return 0;
    }
    // The cloud already holds favourites, so the panel asks the user before uploading.
    if (cloud.text != kReplyEmpty) {
        postState(kQuestionOpen);
        return 2;
    }
    // Nothing in the cloud to lose: the old favourites go up without a question.
    postState(kSyncing);
    startLegacyUpload();
    return 2;
}

void CloudFavourites::startLegacyUpload()
{
    // One upload at a time: two would move the old folder under each other's feet.
    if (uploadRunning_)
        return;
    // Assigning a new std::thread over a finished but still joinable one would call
    // std::terminate.
    if (upload_.joinable())
        upload_.join();
    uploadRunning_ = true;
    // The job takes its own copies of root, user id and token, so the worker does not read state_.
    LegacyUploadJob job{libraryRoot_, state_->userId, state_->usertoken, [this](int ms) { clock_.pause(ms); }};
    upload_ = std::thread([this, job = std::move(job)] {
        const bool done = SyncLegacyFavourites(job);
        // Cleared before posting, so a handler of kSyncDone or kSyncFailed can start another
        // upload at once.
        uploadRunning_ = false;
        panel_.post({UM_FAVOURITES_EVENT, done ? kSyncDone : kSyncFailed, 0});
    });
}

int CloudFavourites::querySyncStatus()
{
    const ServerReply reply = PostEmptyForm(SyncStateUrl(state_->usertoken));
    if (!reply.ok)
        return kUnreachable;
    // Any reply other than the running marker counts as idle.
    return reply.text == kReplySyncRunning ? kProcessing : kIdle;
}

void CloudFavourites::reportUploadEnded()
{
    (void)PostEmptyForm(LegacyUploadEndUrl(state_->usertoken));
}

void CloudFavourites::queueMissingFile(int gridIndex)
{
    downloads_.queueRow(gridIndex);
}

bool CloudFavourites::isFileDownloadQueued() const
{
    return downloads_.queued();
}

// The downloads read the shared panel state passed here; the tab flag is handed on unchanged.
void CloudFavourites::fetchQueuedFiles(bool favouritesTabShown)
{
    downloads_.takeVisibleRows(*state_, favouritesTabShown);
}

void CloudFavourites::fileDownloadEnded(int code, std::int64_t lParam)
{
    downloads_.ended(code, lParam, *state_);
}

void CloudFavourites::startNextFileDownload()
{
    downloads_.startNext(store_.index());
}

} // namespace blockdock
