#pragma once
// The three interchangeable back ends behind the transport. Each call opens and closes its own
// connection and files and may be made from any thread.

#include "Progress.h"

#include <QString>

namespace blockdock {

class MessagePump;

struct HttpBackend {
    // The reply body into filePath. True only for status 200 with the whole body written.
    bool (*getToFile)(const QString& url, const QString& filePath, const ProgressTarget& progress);
    // True only for status 200; which replies reach responseText differs by back end.
    bool (*postForm)(const QString& url, const QString& body, QString& responseText);
    bool (*uploadFile)(const QString& url, const QString& parentDir, const QString& filePath, QString& responseText,
                       MessagePump* progress);
};

// 0: Boost.Beast, 1: POCO, 2: libcurl.
const HttpBackend& HttpBackendAt(int index);

} // namespace blockdock
