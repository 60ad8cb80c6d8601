#include "WholeFileDownload.h"

#include "HttpTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace blockdock {

bool HttpGetToFileWhole(const QString& url, const QString& filePath, MessagePump* progressWindow, std::uint16_t progressTag,
                        std::int64_t largerThan)
{
    // A short name of its own for every download: two downloads of one block never share a file,
    // and a block name near the file system's limit still leaves room for it.
    QTemporaryFile part(QFileInfo(filePath).path() + QStringLiteral("/.download-XXXXXX.part"));
    if (!part.open())
        return false;
    part.close();
    if (!HttpGetToFile(url, part.fileName(), progressWindow, progressTag) || QFileInfo(part.fileName()).size() <= largerThan)
        return false;
    // The block is the user's like any file they save: readable by others as usual, not 0600.
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename(2) replaces the target in one step; readers see the old file or the whole new one.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(filePath).constData()) != 0)
        return false;
    part.setAutoRemove(false);
    return true;
}

} // namespace blockdock
