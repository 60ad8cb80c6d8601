/*
 * Builds the catalogue, search and ad URLs from ServerRoot() and sends each with PostEmptyForm,
 * passing its ServerReply back unchanged.
 */
#include "LibraryEndpoints.h"

#include "ServerRoot.h"
#include "Url.h"

namespace blockdock {

QString CatalogueUrl()
{
    return ServerRoot() + QStringLiteral("/oss/selpageinfo");
}

QString SearchUrl(const QString& searchText)
{
    return ServerRoot() + QStringLiteral("/gallery/search_gallery2") + QStringLiteral("?search_content=")
           + EncodeQueryValue(searchText) + QStringLiteral("&excepts=");
}

QString AdsUrl(int imgType)
{
    // For imgType 3 the URL ends in "&img_type=3", after the fixed type value encoded like search
    // text.
    return ServerRoot() + QStringLiteral("/gallery/gad?type=") + EncodeQueryValue(QStringLiteral("家装"))
           + QStringLiteral("&img_type=") + QString::number(imgType);
}

ServerReply FetchCatalogue()
{
    return PostEmptyForm(CatalogueUrl());
}

ServerReply SearchLibrary(const QString& searchText)
{
    return PostEmptyForm(SearchUrl(searchText));
}

ServerReply FetchAds(int imgType)
{
    return PostEmptyForm(AdsUrl(imgType));
}

} // namespace blockdock
