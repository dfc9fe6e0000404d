/*
 * Wraps Winsock for IPv4 TCP behind the SocketHandle type. netStartup must succeed before the
 * other functions are used, and each success needs one netCleanup. sock and handle convert between
 * SocketHandle and SOCKET, while transferResult turns the outcome of a send or receive into a
 * count, kWouldBlock or -1. After a failed socket call lastNetError gives the reason, on the same
 * thread and before another Winsock call changes it.
 */
#include "platform/net.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h must come first.
#include <windows.h>

#include <cstring>

namespace platform {

namespace {
SOCKET sock(SocketHandle s) {
    return static_cast<SOCKET>(s);
}
SocketHandle handle(SOCKET s) {
    // The invalid value is mapped explicitly, so callers can compare with kInvalidSocket whatever
    // number it has.
    return s == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(s);
}
}  // namespace

bool netStartup(int& error) {
    WSADATA data;
    // WSAStartup returns its error code directly, because WSAGetLastError cannot be relied on
    // before it has succeeded.
    error = WSAStartup(MAKEWORD(2, 0), &data);
    return error == 0;
}

void netCleanup() {
    WSACleanup();
}

bool resolveIpv4(const char* host, uint32_t& addressNetworkOrder) {
    // A dotted address is read as it is: the resolver would read its files for it, on the
    // simulator's thread when the gauge connects.
    in_addr numeric{};
    if (host != nullptr && inet_pton(AF_INET, host, &numeric) == 1) {
        addressNetworkOrder = numeric.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0 || result == nullptr) {
        return false;
    }
    sockaddr_in address{};
    // The hints ask for AF_INET only, so the result is a sockaddr_in. The first one is taken, and
    // copied before freeaddrinfo releases the list.
    std::memcpy(&address, result->ai_addr, sizeof address);
    addressNetworkOrder = address.sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

SocketHandle openTcpSocket() {
    return handle(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

// The address is already in network order, while port is in host order and is converted here. Port
// 0 lets the system choose one.
bool bindIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    return ::bind(sock(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// On a non-blocking socket false may only mean that the connection is still being made:
// lastNetError is then WSAEWOULDBLOCK, and waitSocket with wantWrite tells when it has finished.
bool connectIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    return ::connect(sock(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool setNonBlocking(SocketHandle s) {
    u_long on = 1;
    return ::ioctlsocket(sock(s), FIONBIO, &on) == 0;
}

namespace {
int chunkLength(std::size_t length) {
    // One call moves at most what an int counts; the callers go on with the rest.
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
}
long transferResult(int n) {
    if (n == SOCKET_ERROR) {
        return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : -1;
    }
    // 0 is passed on as it is; from recv on a connected stream it means the other side has
    // finished sending.
    return n;
}
}  // namespace

long sendBytes(SocketHandle s, const void* data, std::size_t length) {
    return transferResult(::send(sock(s), static_cast<const char*>(data), chunkLength(length), 0));
}

long receiveBytes(SocketHandle s, void* buffer, std::size_t length) {
    return transferResult(::recv(sock(s), static_cast<char*>(buffer), chunkLength(length), 0));
}

SocketReadiness waitSocket(SocketHandle s, bool wantWrite, int timeoutMs) {
    fd_set readable;
    fd_set writable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(sock(s), &readable);
    // Windows reports a failed non-blocking connect in the exception set and not in the writable
    // one, so without this set a caller would wait for the full timeout.
    FD_SET(sock(s), &failed);
    if (wantWrite) {
        FD_SET(sock(s), &writable);
    }
    // The limit is split into seconds and microseconds: 1500 ms gives 1 and 500000. For a negative
    // timeout select gets no limit and waits until something happens.
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    SocketReadiness ready;
    // Windows ignores the first argument of select. A timeout and an error look the same to the
    // caller.
    if (::select(0, &readable, &writable, &failed, timeoutMs < 0 ? nullptr : &limit) <= 0) {
        return ready;
    }
    // A failed socket counts as ready both ways, so the next call reports it.
    bool error = FD_ISSET(sock(s), &failed) != 0;
    ready.readable = error || FD_ISSET(sock(s), &readable) != 0;
    ready.writable = wantWrite && (error || FD_ISSET(sock(s), &writable) != 0);
    return ready;
}

bool setReceiveBufferSize(SocketHandle s, int bytes) {
    return ::setsockopt(sock(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
                        sizeof bytes) == 0;
}

bool setSendBufferSize(SocketHandle s, int bytes) {
    return ::setsockopt(sock(s), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes),
                        sizeof bytes) == 0;
}

// The handle stays open and still needs closeSocket. Closing it while another thread uses it could
// let that thread reach a new socket with the same number.
void shutdownSocket(SocketHandle s) {
    ::shutdown(sock(s), SD_BOTH);
    // Shutting down does not always wake a blocking call of another thread; cancelling its I/O
    // does.
    CancelIoEx(reinterpret_cast<HANDLE>(sock(s)), nullptr);
}

int closeSocket(SocketHandle s) {
    return ::closesocket(sock(s));
}

int lastNetError() {
    return WSAGetLastError();
}

SocketHandle listenLoopback(uint16_t port, uint16_t& boundPort) {
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        return kInvalidSocket;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 8) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // closesocket may change the last error, so the one from the failed step is kept and put
        // back for lastNetError.
        int saved = WSAGetLastError();
        ::closesocket(s);
        WSASetLastError(saved);
        return kInvalidSocket;
    }
    boundPort = ntohs(address.sin_port);
    return handle(s);
}

// A listening socket becomes readable when a connection is waiting for acceptConnection. A timeout
// and an error both give false.
bool waitReadable(SocketHandle s, int timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sock(s), &readable);
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    return ::select(0, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit) > 0;
}

bool waitAnyReadable(const std::vector<SocketHandle>& sockets, int timeoutMs,
                     std::vector<bool>& ready) {
    // ready gets its size before the first return, so it matches sockets by index even when the
    // result is false.
    ready.assign(sockets.size(), false);
    // select on Windows fails with no sockets to watch. An fd_set there is a list with room for
    // FD_SETSIZE handles, and FD_SET drops those beyond it without notice.
    if (sockets.empty() || sockets.size() > FD_SETSIZE) {
        return false;
    }
    fd_set readable;
    fd_set failed;
    FD_ZERO(&readable);
    FD_ZERO(&failed);
    for (SocketHandle s : sockets) {
        FD_SET(sock(s), &readable);
        FD_SET(sock(s), &failed);
    }
    timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::select(0, &readable, nullptr, &failed, timeoutMs < 0 ? nullptr : &limit) <= 0) {
        return false;
    }
    bool any = false;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        // A failed socket is marked ready as well, so the caller's next call on it gets the error.
        ready[i] = FD_ISSET(sock(sockets[i]), &readable) || FD_ISSET(sock(sockets[i]), &failed);
        any = any || ready[i];
    }
    return any;
}

// The new socket belongs to the caller, who closes it with closeSocket; the listener stays open
// for more connections.
SocketHandle acceptConnection(SocketHandle listener) {
    return handle(::accept(sock(listener), nullptr, nullptr));
}

}  // namespace platform
