#pragma once

#include "AdList.h"
#include "FavouritesDb.h"
#include "LibraryIndex.h"
#include "PackageBuilder.h"

#include <string>
#include <vector>

namespace blockdock::server {

// Download addresses. Names go in raw (UTF-8, unescaped): the panel's transport escapes the
// whole address itself, so escaping here would escape twice.
[[nodiscard]] std::string PackageUrl(const std::string& base, const Library& library);
[[nodiscard]] std::string BlockUrl(const std::string& base, const Library& library, const Category& category, const BlockFile& block);
[[nodiscard]] std::string AdPictureUrl(const std::string& base, const Ad& ad);
[[nodiscard]] std::string FavouriteUrl(const std::string& base, const std::string& fileKey);

// The reply documents, UTF-8 with an XML declaration and a top-level "root" element.
[[nodiscard]] std::string CatalogueXml(const LibraryIndex& index, const PackageCache& packages, const std::string& base);
[[nodiscard]] std::string SearchXml(const std::vector<SearchHit>& hits, const std::string& nom, const std::string& base);
[[nodiscard]] std::string AdsXml(const std::vector<Ad>& ads, const std::string& base);
[[nodiscard]] std::string FolderListXml(const std::vector<FolderRow>& folders);
[[nodiscard]] std::string BlockListXml(const std::vector<BlockRow>& blocks, const std::string& base);

}  // namespace blockdock::server
