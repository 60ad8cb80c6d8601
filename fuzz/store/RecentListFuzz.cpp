// The "RecentlyUse.xml" reader, and the list written back at the end of a run: what was read comes
// back unchanged. "$ROOT" in an input stands for the library root, where two blocks exist, so
// entries that name existing drawings reach the list.
#include "LibraryNode.h"
#include "RecentList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Entry {
    QString title;
    QString path;
    QString description;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const blockdock::LibraryNode& root)
{
    std::vector<Entry> entries;
    for (const auto& file : root.files)
        entries.push_back({file->title, file->path, file->description});
    return entries;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir dir;
    static const bool blocks = QDir(dir.path()).mkpath(QStringLiteral("厨房/橱柜")) && WriteFile(dir.filePath(QStringLiteral("厨房/橱柜/柜 1.dwg")), "dwg")
                               && WriteFile(dir.filePath(QStringLiteral("厨房/b&c.DWG")), "dwg");
    if (!blocks)
        std::abort();
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    bytes.replace("$ROOT", dir.path().toUtf8());
    const auto root = blockdock::MakeNode(QString(), blockdock::kRootTitle, dir.path(), blockdock::kDirKind);
    if (!WriteFile(blockdock::RecentFilePath(root->path), bytes))
        return 0;

    blockdock::LoadRecentList(*root);
    std::vector<Entry> read = Entries(*root);
    blockdock::SaveRecentList(root.get());
    blockdock::LoadRecentList(*root);
    if (read.size() > blockdock::kMaxSavedRecent)
        read.resize(blockdock::kMaxSavedRecent);
    if (Entries(*root) != read)
        std::abort();
    return 0;
}
