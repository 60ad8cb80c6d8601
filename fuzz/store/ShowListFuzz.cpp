// The "Show.xml" reader, and the append that must keep whatever it read.
#include "ShowList.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QTemporaryDir dir;
    QFile file(blockdock::ShowFilePath(dir.path()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const std::vector<blockdock::ShownLibrary> before = blockdock::ReadShowList(dir.path());
    if (!blockdock::AppendShownLibrary(dir.path(), QStringLiteral("新 & <库>")))
        return 0;
    const std::vector<blockdock::ShownLibrary> after = blockdock::ReadShowList(dir.path());
    // A readable list keeps its items and gains the new one at the end.
    if (after.empty() || after.back().name != QStringLiteral("新 & <库>"))
        std::abort();
    if (!before.empty() && (after.size() != before.size() + 1 || after.front().name != before.front().name))
        std::abort();
    return 0;
}
