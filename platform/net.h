// TCP over IPv4: the client side of the server link, and a loopback listener for the CDU
// stand-in and the tests. BSD sockets on POSIX, Winsock 2 on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Wide enough for a Winsock SOCKET (an unsigned pointer-sized integer) and a POSIX descriptor.
using SocketHandle = std::intptr_t;
constexpr SocketHandle kInvalidSocket = -1;

// Winsock start (version 2.0) and end; nothing to do on POSIX. Every successful startup is
// matched by one cleanup. On failure `error` holds the reason.
bool netStartup(int& error);
void netCleanup();

// First IPv4 address of a host name, in network byte order.
bool resolveIpv4(const char* host, uint32_t& addressNetworkOrder);

// How long one send may wait for a peer that has stopped reading before it fails.
constexpr int kSendTimeoutMs = 100;

// An IPv4 stream socket with protocol TCP, or kInvalidSocket. Its sends give up after
// kSendTimeoutMs, so a stalled server cannot hold the simulator's thread.
SocketHandle openTcpSocket();

// Blocking connect; false on failure (lastNetError tells why).
bool connectIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port);

// One send / receive call. Negative on error; receive gives 0 when the peer closed.
// A send to a closed peer fails with an error instead of raising a signal.
long sendBytes(SocketHandle s, const void* data, std::size_t length);
long receiveBytes(SocketHandle s, void* buffer, std::size_t length);

// Shuts both directions down: a receive or connect blocked in another thread returns, later
// sends fail. The handle stays valid until closeSocket.
void shutdownSocket(SocketHandle s);

// Releases the handle; the close call's result (0 on success).
int closeSocket(SocketHandle s);

// The last socket error of this thread (errno / WSAGetLastError).
int lastNetError();

// A listener on 127.0.0.1; port 0 picks a free port. `boundPort` is the port in use.
SocketHandle listenLoopback(uint16_t port, uint16_t& boundPort);

// Waits up to timeoutMs (negative: no limit) for a connection or data to read; true when one
// is there or the socket is in error (so the next call does not block).
bool waitReadable(SocketHandle s, int timeoutMs);

// Accepts one connection, or kInvalidSocket.
SocketHandle acceptConnection(SocketHandle listener);

}  // namespace platform
