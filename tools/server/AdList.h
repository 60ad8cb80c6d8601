#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace blockdock::server {

// One ad from DATA/ads/ads.xml:
//   <ads><ad library="客厅家具" on="1" name="caption" picture="living.png" target="https://..." ver="1"/></ads>
struct Ad {
    std::string library;  // the key: the name of the library the ad belongs to
    std::string on;
    std::string name;
    std::string picture;  // file name in DATA/ads
    std::string target;
    std::string ver;
};

// Reads the ads manifest. Ads whose picture name is unsafe or whose picture file is missing
// are left out and reported in `warnings`. A missing manifest means no ads.
[[nodiscard]] std::vector<Ad> LoadAds(const std::filesystem::path& adsDir, std::vector<std::string>& warnings);

}  // namespace blockdock::server
