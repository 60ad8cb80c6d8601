#pragma once
// The scheme, host and port every server request starts with: the setting ServerRoot in
// [options], by default the address where the reference server listens.

#include <QString>

namespace blockdock {

inline constexpr char kDefaultServerRoot[] = "http://127.0.0.1:47615";

// Read at every call, without a trailing "/", so a changed setting counts from the next request.
QString ServerRoot();

} // namespace blockdock
