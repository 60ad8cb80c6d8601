// The folder list and block list readers, and the rule that keeps a name from the server inside
// the favourites folder: a name that passes it stays one component below the folder.
#include "FavouritesReplies.h"
#include "SafeName.h"

#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void CheckStaysInside(const QString& name)
{
    static const QString folder = QStringLiteral("/data/Tessellary/1234_收藏");
    if (!blockdock::IsSafePathComponent(name))
        return;
    const QString path = QDir::cleanPath(folder + u'/' + name);
    if (!path.startsWith(folder + u'/') || path.mid(folder.size() + 1).contains(u'/'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto folders = blockdock::ReadFolderList(text)) {
        for (const blockdock::FolderEntry& folder : *folders)
            CheckStaysInside(folder.name);
    }
    if (const auto blocks = blockdock::ReadBlockList(text)) {
        for (const blockdock::BlockEntry& block : *blocks)
            CheckStaysInside(block.filename);
    }
    return 0;
}
