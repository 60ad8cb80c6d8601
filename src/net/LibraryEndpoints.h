#pragma once
// The catalogue, search and ad requests: POSTs with an empty body, parameters in the query.

#include "ServerReply.h"

#include <QString>

namespace blockdock {

QString CatalogueUrl();
// search_content is the text percent-encoded as UTF-8; excepts stays empty.
QString SearchUrl(const QString& searchText);
// type is "家装", encoded the same way; img_type the caller's integer.
QString AdsUrl(int imgType);

ServerReply FetchCatalogue();
ServerReply SearchLibrary(const QString& searchText);
ServerReply FetchAds(int imgType);

} // namespace blockdock
