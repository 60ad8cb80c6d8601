#pragma once
// Back end 2, on libcurl's easy interface. Downloads escape the whole URL first; the library
// follows redirects, reads the proxy from the environment and picks its own multipart boundary.

#include "HttpBackend.h"

namespace blockdock {

const HttpBackend& CurlBackend();

} // namespace blockdock
