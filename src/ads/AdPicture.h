#pragma once
// Ad pictures from the server and on disk. A picture is at most 4 MiB and decodes to a
// picture of sane size; anything else counts as no picture.

#include <QImage>
#include <QString>

namespace blockdock {

inline constexpr qint64 kMaxAdPictureBytes = 4 * 1024 * 1024;

// Null when the file is missing, too large or not a decodable picture.
QImage LoadAdPicture(const QString& path);

// Fetches url and, only when it gave a usable picture, puts it in place of path, whole. A failed
// download leaves what path held untouched. The decoded picture, or null on failure.
QImage DownloadAdPicture(const QString& url, const QString& path);

} // namespace blockdock
