/*
 * Wraps IPv4 TCP sockets, both the connecting and the listening side, behind a plain handle.
 * Addresses pass through in network byte order, ports in host order until they are put in a
 * sockaddr_in. A failed socket call leaves its cause in errno, so lastNetError must be asked
 * before another call changes it. The waiting functions take any negative timeout as no limit.
 */
#include "platform/net.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
int fd(SocketHandle s) {
    return static_cast<int>(s);
}
}  // namespace

bool netStartup(int& error) {
    error = 0;
    return true;
}

void netCleanup() {}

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
    // The hints allow IPv4 only, so the first result is a sockaddr_in; further results are not
    // tried.
    std::memcpy(&address, result->ai_addr, sizeof address);
    addressNetworkOrder = address.sin_addr.s_addr;
    freeaddrinfo(result);
    return true;
}

SocketHandle openTcpSocket() {
    // Close-on-exec is set in the same call, so a program that another thread starts at this
    // moment cannot inherit the socket.
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? kInvalidSocket : s;
}

bool bindIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    return ::bind(fd(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool connectIpv4(SocketHandle s, uint32_t addressNetworkOrder, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    if (::connect(fd(s), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    // A non-blocking socket that is still connecting also leaves here with false, and errno is
    // then EINPROGRESS.
    if (errno != EINTR) {
        return false;
    }
    // A signal broke the wait, not the attempt: it goes on in the background, so wait for its end.
    pollfd p{fd(s), POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, -1);
    } while (ready < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    // poll only tells that the attempt ended; SO_ERROR tells how, with 0 for connected or a code
    // such as ECONNREFUSED.
    if (ready < 0 || ::getsockopt(fd(s), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return false;
    }
    // Puts the code where a direct connect failure would have left it, so lastNetError works for
    // both.
    errno = error;
    return error == 0;
}

bool setNonBlocking(SocketHandle s) {
    int flags = ::fcntl(fd(s), F_GETFL);
    // The flags are read first and extended, since F_SETFL replaces the whole set.
    return flags >= 0 && ::fcntl(fd(s), F_SETFL, flags | O_NONBLOCK) == 0;
}

namespace {
// Gives the byte count, kWouldBlock when a non-blocking socket has to wait, or -1 for a real
// error. A 0 passes through: from recv with a non-empty buffer it means the peer has closed its
// side.
long transferResult(ssize_t n) {
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return kWouldBlock;
    }
    return n < 0 ? -1 : static_cast<long>(n);
}
}  // namespace

long sendBytes(SocketHandle s, const void* data, std::size_t length) {
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE; so it fails
        // with EPIPE. Fewer bytes than asked may be taken, and the caller sends the rest.
        n = ::send(fd(s), data, length, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return transferResult(n);
}

long receiveBytes(SocketHandle s, void* buffer, std::size_t length) {
    ssize_t n;
    do {
        n = ::recv(fd(s), buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    return transferResult(n);
}

SocketReadiness waitSocket(SocketHandle s, bool wantWrite, int timeoutMs) {
    pollfd p{fd(s), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0};
    SocketReadiness ready;
    // A timeout, an error and an interrupting signal all end here, so the wait can be shorter than
    // asked.
    if (::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs) <= 0) {
        return ready;
    }
    // A failed or closed socket counts as ready both ways, so the next call reports it.
    bool failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    ready.readable = failed || (p.revents & POLLIN) != 0;
    // Reported only when asked for, even on a failed socket.
    ready.writable = wantWrite && (failed || (p.revents & POLLOUT) != 0);
    return ready;
}

bool setReceiveBufferSize(SocketHandle s, int bytes) {
    return ::setsockopt(fd(s), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

bool setSendBufferSize(SocketHandle s, int bytes) {
    return ::setsockopt(fd(s), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

void shutdownSocket(SocketHandle s) {
    ::shutdown(fd(s), SHUT_RDWR);
}

int closeSocket(SocketHandle s) {
    return ::close(fd(s));
}

int lastNetError() {
    return errno;
}

SocketHandle listenLoopback(uint16_t port, uint16_t& boundPort) {
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        return kInvalidSocket;
    }
    // A restarted stand-in can take its port back while old connections linger.
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Bound to the loopback address, so only programs on this machine can connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s, 8) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        // close may overwrite errno, which must still tell why the set-up failed.
        int saved = errno;
        ::close(s);
        errno = saved;
        return kInvalidSocket;
    }
    // With port 0 the system picks a free port, and getsockname has put the real number into the
    // address.
    boundPort = ntohs(address.sin_port);
    return s;
}

bool waitReadable(SocketHandle s, int timeoutMs) {
    pollfd p{fd(s), POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    // Errors and hang-ups count too: true means that the next call will have something to report,
    // not that data is there.
    return ready > 0;
}

bool waitAnyReadable(const std::vector<SocketHandle>& sockets, int timeoutMs,
                     std::vector<bool>& ready) {
    std::vector<pollfd> polled;
    for (SocketHandle s : sockets) {
        polled.push_back(pollfd{fd(s), POLLIN, 0});
    }
    // Same length and order as the sockets, and all false when the wait ends without a result.
    ready.assign(sockets.size(), false);
    if (::poll(polled.data(), polled.size(), timeoutMs < 0 ? -1 : timeoutMs) <= 0) {
        return false;
    }
    bool any = false;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        ready[i] = (polled[i].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0;
        any = any || ready[i];
    }
    return any;
}

SocketHandle acceptConnection(SocketHandle listener) {
    int s;
    do {
        // The new socket does not take close-on-exec from the listener, so it is asked for here.
        s = ::accept4(fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    } while (s < 0 && errno == EINTR);
    return s < 0 ? kInvalidSocket : s;
}

}  // namespace platform
