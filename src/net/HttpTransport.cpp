#include "HttpTransport.h"

#include "BeastBackend.h"
#include "CurlBackend.h"
#include "HttpBackend.h"
#include "PocoBackend.h"
#include "Settings.h"
#include "Timeouts.h"

#include <array>
#include <csignal>

namespace blockdock {
namespace {

const QString kBackendSetting = QStringLiteral("FNetUseInet");

// Exceptions of the HTTP stacks stop at the back end and count as its failure.
template <class Call>
bool Guarded(const Call& call) noexcept
{
    try {
        return call();
    } catch (...) {
        return false;
    }
}

template <class Call>
bool Rotate(const Call& call)
{
    Settings& settings = AppSettings();
    const int stored = settings.netUseInet();
    const int first = stored == -2 ? 2 : stored;
    const CallDeadline deadline;
    for (int i = 0; i < 3; ++i) {
        // A call whose time is up tries no further back end.
        if (i > 0 && CallTimeIsUp())
            break;
        // A garbled stored value still lands on a back end.
        const int index = ((first + i) % 3 + 3) % 3;
        if (Guarded([&] { return call(HttpBackendAt(index)); })) {
            if (index != stored)
                settings.setInteger(kBackendSetting, index);
            return true;
        }
    }
    return false;
}

} // namespace

const HttpBackend& HttpBackendAt(int index)
{
    static const std::array<const HttpBackend*, 3> backends = [] {
        // A server that closes while a request is written must fail that request, not end the
        // process: OpenSSL and libcurl (with CURLOPT_NOSIGNAL) write without MSG_NOSIGNAL.
        std::signal(SIGPIPE, SIG_IGN);
        return std::array<const HttpBackend*, 3>{&BeastBackend(), &PocoBackend(), &CurlBackend()};
    }();
    return *backends.at(static_cast<std::size_t>(index));
}

bool HttpGetToFile(const QString& url, const QString& filePath, MessagePump* progressWindow, std::uint16_t progressTag,
                   std::int64_t maxBytes)
{
    const ProgressTarget progress{progressWindow, progressTag, maxBytes};
    return Rotate([&](const HttpBackend& backend) { return backend.getToFile(url, filePath, progress); });
}

bool HttpPostForm(const QString& url, const QString& body, QString& responseText)
{
    return Rotate([&](const HttpBackend& backend) { return backend.postForm(url, body, responseText); });
}

bool HttpUploadFile(const QString& url, const QString& parentDir, const QString& filePath, QString& responseText,
                    MessagePump* progressWindow)
{
    // Back end 1, then 2, then 0. Only the first two are remembered.
    const CallDeadline deadline;
    for (const int index : {1, 2, 0}) {
        if (index != 1 && CallTimeIsUp())
            break;
        if (Guarded([&] {
                return HttpBackendAt(index).uploadFile(url, parentDir, filePath, responseText, progressWindow);
            })) {
            if (index != 0)
                AppSettings().setInteger(kBackendSetting, index);
            return true;
        }
    }
    return false;
}

} // namespace blockdock
