#pragma once
// The library ads: the ad map behind the ad lock, loaded from the ad folder at start, refreshed
// once per run by a worker that asks the server, written back at the panel's save points.

#include "AdRecord.h"
#include "AdService.h"
#include "LibraryReplies.h"

#include <QString>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace blockdock {

class MessagePump;

class LibraryAds final : public AdService {
public:
    // pump: the panel's queue, told UM_ADS_REFRESHED when the worker has changed the ads.
    LibraryAds(QString libraryRoot, MessagePump& pump);
    // Waits for the worker, so none outlives the pump it posts to.
    ~LibraryAds() override;
    LibraryAds(const LibraryAds&) = delete;
    LibraryAds& operator=(const LibraryAds&) = delete;

    // Reads "ad.xml" and its pictures, then starts the refresh worker.
    void load() override;
    void save() override;
    bool hasAd(const QString& library) const override;
    // Opens the ad's target in the browser, http and https addresses only.
    void openAd(const QString& library) override;

    // A copy of the library's ad, on or not.
    std::optional<AdRecord> find(const QString& library) const;
    void waitForWorker();

    // The refresh with a reply already read: none stands for a failed request or an unusable
    // reply, which leaves the ads as they are. Downloads pictures without holding the lock.
    void applyReply(const std::optional<std::vector<AdItem>>& items);

private:
    void refresh();

    QString folder_;
    MessagePump& pump_;
    mutable std::mutex lock_;  // the ad lock, around ads_
    AdMap ads_;
    std::thread worker_;
};

} // namespace blockdock
