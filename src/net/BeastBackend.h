#pragma once
// Back end 0, on Boost.Beast: HTTP/1.0 request lines. Downloads escape the whole URL first and
// follow redirects; the form POST and the upload are plain HTTP only.

#include "HttpBackend.h"

namespace blockdock {

const HttpBackend& BeastBackend();

} // namespace blockdock
