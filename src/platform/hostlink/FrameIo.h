#pragma once
// Whole frames over a connected stream socket.

#include "Frame.h"

#include <optional>

namespace blockdock::hostlink {

// Sends the whole frame; false when the peer is gone or the send timed out.
bool WriteFrame(int fd, const Frame& frame);

// Waits for one whole frame. nullopt on end of stream, error, a bad frame, or once wakeFd
// (when given) becomes readable.
std::optional<Frame> ReadFrame(int fd, int wakeFd = -1);

} // namespace blockdock::hostlink
