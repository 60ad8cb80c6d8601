/*
 * Every member has an empty body or a fixed answer. With MissingFavourites the reload copy-data
 * never shows the thumbnail grid, checkMigration always stops the migration and collectBlock never
 * names a folder; MissingAds keeps nothing, so the ads saves on close and end write nothing.
 */
#pragma once
// Stand-ins for subsystems that do not exist yet. Each one does nothing and answers "no":
// favourites never load and there are no ads.

#include "AdService.h"
#include "FavouritesService.h"

namespace blockdock {

class MissingFavourites final : public FavouritesService {
public:
    int loadFavourites() override { return 0; }
    bool openFavouriteFolder(const QString&) override { return false; }
    void reloadFavourites() override {}
    void renameFolder(const QString&) override {}
    QString renameBlock(const QString&) override { return {}; }
    void runCommand(int) override {}
    int checkMigration() override { return 0; }
    void startLegacyUpload() override {}
    // Unlike the other answers here, 2 means the sync failed rather than that nothing is there.
    int querySyncStatus() override { return 2; }
    void reportUploadEnded() override {}
    std::optional<QString> collectBlock(const QString&, const QString&) override { return std::nullopt; }
    void queueMissingFile(int) override {}
    bool isFileDownloadQueued() const override { return false; }
    void fetchQueuedFiles(bool) override {}
    void fileDownloadEnded(int, std::int64_t) override {}
    void startNextFileDownload() override {}
    void menuEvent(int, std::int64_t) override {}
};

class MissingAds final : public AdService {
public:
    void load() override {}
    void save() override {}
    bool hasAd(const QString&) const override { return false; }
    void openAd(const QString&) override {}
};

} // namespace blockdock
