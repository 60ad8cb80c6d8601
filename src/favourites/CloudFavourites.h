#pragma once
// The favourites service the panel controller uses: loading the cloud favourites into the mirror,
// opening folders, fetching missing block files, and the one-time migration of the old local
// favourites. The folder and block operations (collect, add, new folder, rename, move, delete)
// and their menus and dialogs are not built yet: they do nothing and collect nothing.
// Panel thread only; its workers report by posting.

#include "FavouritesService.h"
#include "FavouritesStore.h"
#include "FileDownloads.h"

#include <QString>

#include <atomic>
#include <thread>

namespace blockdock {

class FavouritesDialogs;
class HostRequests;
class MessagePump;
class PanelClock;
class PanelView;
class PromptService;
class TimerService;
struct PanelState;

class CloudFavourites final : public FavouritesService {
public:
    // clock: its pause is the wait between two polls of the legacy upload's worker.
    CloudFavourites(MessagePump& panel, PanelView& view, TimerService& timers, PromptService& prompts,
                    FavouritesDialogs& dialogs, PanelClock& clock, QString libraryRoot);
    // Waits for the workers, so none outlives the queue it posts to.
    ~CloudFavourites() override;
    CloudFavourites(const CloudFavourites&) = delete;
    CloudFavourites& operator=(const CloudFavourites&) = delete;

    // The panel's state and its host requests; set once the controller exists, before any call.
    void attach(PanelState& state, HostRequests& requests);

    int loadFavourites() override;
    bool openFavouriteFolder(const QString& folderPath) override;
    void reloadFavourites() override;
    void renameFolder(const QString& folderPath) override;
    QString renameBlock(const QString& blockPath) override;
    void runCommand(int command) override;

    int checkMigration() override;
    void startLegacyUpload() override;
    int querySyncStatus() override;
    void reportUploadEnded() override;

    std::optional<QString> collectBlock(const QString& name, const QString& file) override;

    void queueMissingFile(int gridIndex) override;
    bool isFileDownloadQueued() const override;
    void fetchQueuedFiles(bool favouritesTabShown) override;
    void fileDownloadEnded(int code, std::int64_t lParam) override;
    void startNextFileDownload() override;

    void menuEvent(int code, std::int64_t lParam) override;

    const FavouritesStore& store() const { return store_; }
    const FileDownloads& downloads() const { return downloads_; }

private:
    // Sent, and skipped while the host is signing the user in.
    void setState(int state);
    void postState(int state);

    MessagePump& panel_;
    TimerService& timers_;
    PromptService& prompts_;
    FavouritesDialogs& dialogs_;
    PanelClock& clock_;
    QString libraryRoot_;
    PanelState* state_ = nullptr;
    HostRequests* requests_ = nullptr;
    FavouritesStore store_;
    FileDownloads downloads_;
    std::thread upload_;
    std::atomic<bool> uploadRunning_{false};
};

} // namespace blockdock
