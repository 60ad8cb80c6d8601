// The search reply reader and the cache paths built from its names: bytes as a server reply.
// Every path it yields must lie exactly three plain components below the search cache.
#include "LibraryReplies.h"
#include "SearchCache.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<blockdock::SearchReply> reply = blockdock::ReadSearchReply(text);
    if (!reply)
        return 0;
    const QString root = QStringLiteral("/nonexistent/blockdock-fuzz/Tessellary");
    const QString cache = blockdock::SearchCacheFolder(root) + u'/';
    for (const blockdock::SearchItem& item : reply->items) {
        const std::optional<QString> path = blockdock::SearchCachePath(root, item.classify, item.subclass, item.filename);
        if (!path)
            continue;
        if (!path->startsWith(cache))
            std::abort();
        const QStringList parts = path->mid(cache.size()).split(u'/');
        if (parts.size() != 3 || path->contains(QChar(0)) || path->contains(u'\\'))
            std::abort();
        for (const QString& part : parts) {
            if (part.isEmpty() || part == QStringLiteral(".") || part == QStringLiteral(".."))
                std::abort();
        }
    }
    return 0;
}
