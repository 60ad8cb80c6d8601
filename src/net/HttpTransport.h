#pragma once
// The only ways to reach the server. Blocking, callable from any thread, never throwing; status
// 200 is the only success. GETs and form POSTs try the three back ends in turn, starting with the
// one that last worked (setting FNetUseInet); uploads try them in a fixed order.

#include "Progress.h"

#include <QString>

#include <cstdint>

namespace blockdock {

class MessagePump;

// The reply body into filePath (created or truncated), with UM_DOWNLOAD_PROGRESS reports to
// progressWindow when given. On failure the file is gone (back ends 0 and 1) or empty (back end 2).
// A body that grows past maxBytes (when not 0) is cut off and fails.
[[nodiscard]] bool HttpGetToFile(const QString& url, const QString& filePath, MessagePump* progressWindow,
                                 std::uint16_t progressTag, std::int64_t maxBytes = 0);

// body: key=value pairs joined with "&", escaped by the caller. Back ends 0 and 1 hand over the
// reply body whatever the status; back end 2 only on success.
[[nodiscard]] bool HttpPostForm(const QString& url, const QString& body, QString& responseText);

// filePath as multipart field "file", parentDir as "parent_dir"; the caller judges responseText.
// Progress reports carry wParam 2 and a percentage.
[[nodiscard]] bool HttpUploadFile(const QString& url, const QString& parentDir, const QString& filePath,
                                  QString& responseText, MessagePump* progressWindow);

} // namespace blockdock
