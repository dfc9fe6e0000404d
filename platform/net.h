// TCP over IPv4: the client side of the server link, and a loopback listener for the CDU
// stand-in and the tests. BSD sockets on POSIX, Winsock 2 on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// An IPv4 stream socket with protocol TCP, or kInvalidSocket.
SocketHandle openTcpSocket();

// Binds the socket to a local IPv4 address before a connect (the tests' clients of several
// addresses); port 0 picks one. False on failure.
bool bindIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port);

// Blocking connect; false on failure (lastNetError tells why).
bool connectIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port);

// From here on no send or receive on the socket waits: one that cannot go on at once gives
// kWouldBlock. False when the mode could not be set.
bool setNonBlocking(SocketHandle s);

// Result of a send or receive on a non-blocking socket that can take or give nothing now.
constexpr long kWouldBlock = -2;

// One send / receive call: the bytes moved, kWouldBlock (non-blocking sockets only), another
// negative value on error; receive gives 0 when the peer closed. A send may move fewer bytes
// than asked. A send to a closed peer fails with an error instead of raising a signal.
long sendBytes(SocketHandle s, const void* data, std::size_t length);
long receiveBytes(SocketHandle s, void* buffer, std::size_t length);

// What a socket is ready for after waitSocket.
struct SocketReadiness {
    bool readable = false;  // data, the peer's close or an error: the next receive returns
    bool writable = false;  // room to send, or an error: the next send returns
};

// Waits up to timeoutMs (negative: no limit) until the socket can be read, or also written
// when wantWrite is set. Nothing set after the time ran out (or a signal broke the wait).
SocketReadiness waitSocket(SocketHandle s, bool wantWrite, int timeoutMs);

// Ask the system for kernel buffers of this many bytes (a listener passes its receive buffer
// on to the connections it accepts). False when refused.
bool setReceiveBufferSize(SocketHandle s, int bytes);
bool setSendBufferSize(SocketHandle s, int bytes);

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

// Waits up to timeoutMs (negative: no limit) until any of the sockets can be read (or is in
// error); `ready` then tells which. False when none became ready in the time.
bool waitAnyReadable(const std::vector<SocketHandle>& sockets, int timeoutMs,
                     std::vector<bool>& ready);

// Accepts one connection, or kInvalidSocket.
SocketHandle acceptConnection(SocketHandle listener);

}  // namespace platform
