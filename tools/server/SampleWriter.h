#pragma once

#include "ServerOptions.h"

#include <string>

namespace blockdock::server {

// Writes a sample data folder: libraries with manifests and block drawings, ads with their
// pictures, and a users file with two users. With a shape in `options`, every library,
// category and block is generated (names numbered, drawings shared through hard links);
// otherwise the small hand-made sample is written. Refuses a folder that holds libraries.
[[nodiscard]] bool WriteSample(const SampleOptions& options, std::string& error);

}  // namespace blockdock::server
