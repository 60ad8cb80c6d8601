#pragma once
// The user's cloud favourites as the panel controller uses them. The favourites subsystem
// implements it.

#include <QString>

#include <cstdint>
#include <optional>

namespace blockdock {

class FavouritesService {
public:
    virtual ~FavouritesService() = default;

    // 0 not loaded, 1 loaded, 2 not loaded because the user is being asked about the old local
    // favourites or they are being synced.
    virtual int loadFavourites() = 0;
    // Brings the folder's block nodes in line with the cloud before the grid shows them.
    // False: nothing is to be shown.
    virtual bool openFavouriteFolder(const QString& folderPath) = 0;
    // Rebuilds the favourites node under the library root.
    virtual void reloadFavourites() = 0;
    virtual void renameFolder(const QString& folderPath) = 0;
    // The block's new full path, or empty when it was not renamed (a block whose file is not on
    // disk yet gets a notice instead of the dialog).
    virtual QString renameBlock(const QString& blockPath) = 0;
    // The toolbar commands 2100 to 2110.
    virtual void runCommand(int command) = 0;

    // The one-time migration of the old local favourites.
    // 0 stop, 1 go on, 2 the user is being asked or a sync runs.
    virtual int checkMigration() = 0;
    virtual void startLegacyUpload() = 0;
    // 0 done, 1 still syncing, 2 failed.
    virtual int querySyncStatus() = 0;
    // Tells the server that the upload ended.
    virtual void reportUploadEnded() = 0;

    // Collects a block file into a folder the user picks; the folder's name, or none.
    virtual std::optional<QString> collectBlock(const QString& name, const QString& file) = 0;

    // Block files of the favourites grid that are not on disk yet.
    virtual void queueMissingFile(int gridIndex) = 0;
    virtual bool isFileDownloadQueued() const = 0;
    // Timer 1008: starts downloads for the queued rows that are visible.
    virtual void fetchQueuedFiles(bool favouritesTabShown) = 0;
    // A file download ended (code 1 done, 2 failed); lParam as the download worker posted it.
    virtual void fileDownloadEnded(int code, std::int64_t lParam) = 0;
    virtual void startNextFileDownload() = 0;

    // Context menus: UM_FAVOURITES_EVENT codes 8 to 11.
    virtual void menuEvent(int code, std::int64_t lParam) = 0;
};

} // namespace blockdock
