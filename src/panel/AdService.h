#pragma once
// The per-library ads as the panel controller uses them. The ads subsystem implements it.

#include "Message.h"

#include <QString>

namespace blockdock {

// Posted by the ad refresh once it has changed the ads; the open library's tile follows them.
inline constexpr std::uint32_t UM_ADS_REFRESHED = WM_USER + 1201;

class AdService {
public:
    virtual ~AdService() = default;

    // Loads the ad list from disk and starts its refresh.
    virtual void load() = 0;
    virtual void save() = 0;
    // Whether library has an ad that is switched on.
    virtual bool hasAd(const QString& library) const = 0;
    // Opens the ad's target address.
    virtual void openAd(const QString& library) = 0;
};

} // namespace blockdock
