#include "LibraryAds.h"

#include "AdFile.h"
#include "AdPicture.h"
#include "FileOps.h"
#include "LibraryEndpoints.h"
#include "MessagePump.h"
#include "ShellOpen.h"

#include <utility>

namespace blockdock {
namespace {

// img_type of the ad request. The server has always been sent 0 and serves one picture size.
constexpr int kImageType = 0;

} // namespace

LibraryAds::LibraryAds(QString libraryRoot, MessagePump& pump) : folder_(AdFolder(libraryRoot)), pump_(pump)
{
}

LibraryAds::~LibraryAds()
{
    waitForWorker();
}

void LibraryAds::load()
{
    (void)MakeDirs(folder_);
    AdMap stored = ReadAdFile(folder_);
    {
        const std::lock_guard guard(lock_);
        ads_ = std::move(stored);
    }
    if (!worker_.joinable())
        worker_ = std::thread(&LibraryAds::refresh, this);
}

void LibraryAds::save()
{
    const std::lock_guard guard(lock_);
    (void)WriteAdFile(folder_, ads_);
}

bool LibraryAds::hasAd(const QString& library) const
{
    const std::lock_guard guard(lock_);
    const auto ad = ads_.find(library);
    return ad != ads_.end() && ad->second.on;
}

void LibraryAds::openAd(const QString& library)
{
    if (const std::optional<AdRecord> ad = find(library))
        (void)OpenAddress(ad->target);
}

std::optional<AdRecord> LibraryAds::find(const QString& library) const
{
    const std::lock_guard guard(lock_);
    const auto ad = ads_.find(library);
    if (ad == ads_.end())
        return std::nullopt;
    return ad->second;
}

void LibraryAds::waitForWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void LibraryAds::refresh()
{
    const ServerReply reply = FetchAds(kImageType);
    applyReply(reply.ok ? ReadAdsReply(reply.text) : std::nullopt);
}

void LibraryAds::applyReply(const std::optional<std::vector<AdItem>>& items)
{
    // Offline, or a reply that makes no sense: the ads from disk stay as they are.
    if (!items)
        return;
    std::map<QString, const AdItem*> reply;
    for (const AdItem& item : *items)
        reply[item.library] = &item;  // the later of two items with one key wins
    AdMap known;
    {
        const std::lock_guard guard(lock_);
        known = ads_;
    }

    // Pictures are fetched without the lock, so the panel never waits for the network.
    AdMap fresh;
    for (const auto& [key, item] : reply) {
        AdRecord ad{item->name, item->url, item->target, item->ver, {}, item->shown};
        const auto old = known.find(key);
        const AdRecord* before = old == known.end() ? nullptr : &old->second;
        // An ad that is off is never shown: its picture is not fetched.
        const std::optional<QString> path = AdPicturePath(folder_, key);
        if (path && ad.on) {
            if (before && !before->image.isNull() && before->url == ad.url && before->ver == ad.ver)
                ad.image = before->image;
            else
                ad.image = DownloadAdPicture(ad.url, *path);
            // A failed download keeps the good picture, with the address and version it came
            // from, so the next run tries the new one again.
            if (ad.image.isNull() && before && !before->image.isNull()) {
                ad.image = before->image;
                ad.url = before->url;
                ad.ver = before->ver;
            }
        }
        fresh[key] = std::move(ad);
    }

    {
        const std::lock_guard guard(lock_);
        for (auto& [key, ad] : ads_) {
            if (!fresh.contains(key))
                ad.on = false;
        }
        for (auto& [key, ad] : fresh)
            ads_[key] = std::move(ad);
    }
    pump_.post(Message{UM_ADS_REFRESHED, 0, 0});
}

} // namespace blockdock
