#pragma once
// A TCP port on 127.0.0.1 that was free a moment ago.

namespace blockdock::test {

int FreeLoopbackPort();

// A blocking TCP connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// Waits until something accepts connections on the port, or the child with pid has ended.
// False when the child ended first.
bool WaitUntilListening(int port, int childPid);

} // namespace blockdock::test
