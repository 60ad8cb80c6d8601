#pragma once
// TCP on 127.0.0.1 for tests: free ports, listening and connecting sockets, sending.

#include <string_view>

namespace blockdock::test {

// A TCP port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// A socket listening on 127.0.0.1 at a port the system chose, which goes to port; -1 on failure.
int ListenLoopback(int& port);

// A blocking TCP connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// Waits until something accepts connections on the port, or the child with pid has ended.
// False when the child ended first.
bool WaitUntilListening(int port, int childPid);

// Sends every byte; false once the peer has closed or reset the connection.
bool SendAll(int fd, std::string_view bytes);

} // namespace blockdock::test
