/*
 * Reads ads.xml from the ads directory with pugixml. Each <ad> entry is kept only if its picture
 * is a servable name and names an existing regular file. A missing manifest gives an empty list
 * and no warning. A manifest that does not parse, or an ad with a bad picture, adds a line to
 * warnings.
 */
#include "AdList.h"

#include "LibraryIndex.h"

#include <pugixml.hpp>

namespace blockdock::server {

std::vector<Ad> LoadAds(const std::filesystem::path& adsDir, std::vector<std::string>& warnings)
{
    std::vector<Ad> ads;
    const auto manifest = adsDir / "ads.xml";
    std::error_code error;
    // The error_code form does not throw, so a failed check also counts as no manifest and returns
    // no ads.
    if (!std::filesystem::exists(manifest, error))
        return ads;
    pugi::xml_document doc;
    if (!doc.load_file(manifest.c_str())) {
        warnings.push_back("ignored " + manifest.string() + ": not XML");
        return ads;
    }
    for (const auto node : doc.child("ads").children("ad")) {
        // Missing "on" and "ver" attributes default to "1"; any other missing attribute becomes an
        // empty string. The initialiser order follows the fields of Ad.
        Ad ad{node.attribute("library").value(), node.attribute("on").as_string("1"), node.attribute("name").value(),
              node.attribute("picture").value(),  node.attribute("target").value(),   node.attribute("ver").as_string("1")};
        // The name test runs before the picture is joined to adsDir, so the file test only sees
        // names that IsServableName accepts.
        if (!IsServableName(ad.picture) || !std::filesystem::is_regular_file(adsDir / ad.picture, error)) {
            warnings.push_back("skipped the ad of " + ad.library + ": picture \"" + ad.picture + "\" missing or badly named");
            continue;
        }
        ads.push_back(std::move(ad));
    }
    return ads;
}

}  // namespace blockdock::server
