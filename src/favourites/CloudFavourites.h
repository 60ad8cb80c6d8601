#pragma once
// The favourites service the panel controller uses: loading the cloud favourites into the mirror,
// opening folders, fetching missing block files, the one-time migration of the old local
// favourites, and the operations on folders and blocks with their menus and dialogs. Every
// operation is a server request first; the mirror, the index and the tree follow the answer.
// Panel thread only; its workers report by posting.
//
// The member functions are spread over files by job: CloudFavourites.cpp (loading, migration,
// downloads), FavouritesMenus.cpp (context menus and toolbar commands), CollectBlock.cpp
// (collecting and adding blocks), FolderOperations.cpp and BlockOperations.cpp.

#include "FavouritesService.h"
#include "FavouritesStore.h"
#include "FileDownloads.h"

#include <QString>

#include <atomic>
#include <thread>

namespace blockdock {

class FavouritesDialogs;
class FavouritesPanel;
class HostRequests;
class MessagePump;
class PanelClock;
class PanelView;
class PromptService;
class TimerService;
struct LibraryNode;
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

    // The panel's state, its host requests and the controller's side of the operations; set once
    // the controller exists, before any call.
    void attach(PanelState& state, HostRequests& requests, FavouritesPanel& panel);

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

    // FavouritesMenus.cpp
    void blockMenu(int row);
    void folderMenu(std::int64_t button);
    void collectFromLibrary(int row);

    // CollectBlock.cpp
    bool uploadToFolder(const QString& folderId, const QString& file, int force);
    void addBlocksFromFiles();

    // FolderOperations.cpp
    void createFolder();
    void deleteFolder(std::int64_t button);

    // BlockOperations.cpp
    // The block node of the favourites folder shown whose file is blockPath; null when none.
    LibraryNode* blockNode(const QString& blockPath) const;
    void moveBlock(int row);
    void deleteSelectedBlock();
    // Sets pendingOpenPath to path under "/我的收藏" and opens it, reloaded.
    void openFavouritesPath(const QString& path);

    MessagePump& panel_;
    PanelView& view_;
    TimerService& timers_;
    PromptService& prompts_;
    FavouritesDialogs& dialogs_;
    PanelClock& clock_;
    QString libraryRoot_;
    PanelState* state_ = nullptr;
    HostRequests* requests_ = nullptr;
    FavouritesPanel* controller_ = nullptr;
    FavouritesStore store_;
    FileDownloads downloads_;
    std::thread upload_;
    std::atomic<bool> uploadRunning_{false};
};

} // namespace blockdock
