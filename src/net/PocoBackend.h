#pragma once
// Back end 1, on POCO: HTTP/1.1, URLs sent as split (never escaped whole), downloads follow
// redirects, TLS for every request.

#include "HttpBackend.h"

namespace blockdock {

const HttpBackend& PocoBackend();

} // namespace blockdock
