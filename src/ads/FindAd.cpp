/*
 * Combines the panel state and the ad store into what the grid's first item shows for the selected
 * tab, whether that tab's ad is on or off.
 */
#include "FindAd.h"

#include "LibraryAds.h"
#include "PanelState.h"

namespace blockdock {

FoundAd FindAdForCurrentLibrary(const LibraryAds& ads, const PanelState& state)
{
    FoundAd found;
    found.tile = !state.gridItems.empty() && state.gridItems.front().adTile;
    if (std::optional<AdRecord> ad = ads.find(state.tabs.value(state.currentTab)))
        found.ad = std::move(*ad);
    return found;
}

} // namespace blockdock
