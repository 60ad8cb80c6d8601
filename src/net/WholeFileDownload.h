#pragma once
// Downloads of files that are read while others arrive: blocks that the grid draws and the host
// inserts. The body goes to a hidden file beside the target, which replaces the target only when
// the whole body came, so no reader ever sees part of a drawing, and a run that ends mid-download
// leaves no truncated block behind.

#include <QString>

#include <cstdint>

namespace blockdock {

class MessagePump;

// HttpGetToFile into a hidden file in filePath's folder, then renamed to filePath (replacing it)
// when the download succeeded and the body is longer than largerThan bytes. On failure nothing
// is written and filePath is left as it was.
[[nodiscard]] bool HttpGetToFileWhole(const QString& url, const QString& filePath, MessagePump* progressWindow,
                                      std::uint16_t progressTag, std::int64_t largerThan = 0);

} // namespace blockdock
