// What a process holds of the system, for suites that look for leaks: its threads and its open
// descriptors (Linux) or handles (Windows); and an abortive close of a connection, so that the
// peer sees a reset instead of an orderly end.
#pragma once

#include "platform/net.h"

namespace testsupport {

// -1 where the system does not tell.
int threadCount();
int openHandleCount();

// Closes the socket so that the peer gets a reset (RST), not an orderly close.
void resetConnection(platform::SocketHandle s);

}  // namespace testsupport
