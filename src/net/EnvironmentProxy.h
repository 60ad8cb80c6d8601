#pragma once
// The proxy that the environment names for a URL, for the back end whose library does not read
// the environment itself. The variables are read as libcurl reads them: http_proxy for http,
// https_proxy or HTTPS_PROXY for https, no_proxy or NO_PROXY for the exceptions.

#include "Url.h"

#include <optional>

namespace blockdock {

struct ProxyAddress {
    QString host;
    int port = 0;
    // From "user:password@" before the host, percent-escapes decoded; empty when none is given.
    QString user;
    QString password;
};

std::optional<ProxyAddress> EnvironmentProxy(const UrlParts& url);

} // namespace blockdock
