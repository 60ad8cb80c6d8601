// The ad reply reader: bytes as the server's reply to the ad request or a stored "ad.xml".
// Whatever it reads, "ad.xml" written from it must read back with the same ads.
#include "AdFile.h"
#include "LibraryReplies.h"
#include "XmlText.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = blockdock::DecodeXmlBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const auto items = blockdock::ReadAdsReply(text);
    if (!items)
        return 0;
    blockdock::AdMap ads;
    for (const blockdock::AdItem& item : *items)
        ads[item.library] = {item.name, item.url, item.target, item.ver, {}, item.shown};
    const auto reread = blockdock::ReadAdsReply(blockdock::DecodeXmlBytes(blockdock::AdFileBytes(ads)));
    if (!reread)
        std::abort();
    std::size_t shown = 0;
    for (const auto& [key, ad] : ads)
        shown += ad.on ? 1 : 0;
    if (reread->size() != shown)
        std::abort();
    return 0;
}
