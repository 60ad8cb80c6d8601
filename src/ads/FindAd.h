#pragma once
// What the grid's first item shows in a library tab.

#include "AdRecord.h"

namespace blockdock {

class LibraryAds;
struct PanelState;

struct FoundAd {
    AdRecord ad;        // the selected tab's ad, or an empty record when it has none
    bool tile = false;  // the grid's first item is the ad tile
};

// Panel thread.
FoundAd FindAdForCurrentLibrary(const LibraryAds& ads, const PanelState& state);

} // namespace blockdock
