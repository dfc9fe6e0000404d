// A one-connection loopback server on a port picked at run time, standing in for the phone
// server: accepts the gauge's link and reads its NUL-terminated messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net.h"
#include "tests/support/process_resources.h"

namespace gaugetest {

class LoopbackServer {
  public:
    // receiveBuffer: bytes of kernel receive buffer for the connections (0: the system's);
    // wantedPort: 0 for one the system picks.
    explicit LoopbackServer(int receiveBuffer = 0, uint16_t wantedPort = 0) {
        int error = 0;
        started = platform::netStartup(error);
        listener = platform::listenLoopback(wantedPort, port);
        if (receiveBuffer > 0 && listener != platform::kInvalidSocket &&
            !platform::setReceiveBufferSize(listener, receiveBuffer)) {
            platform::closeSocket(listener);
            listener = platform::kInvalidSocket;
        }
    }
    ~LoopbackServer() {
        dropConnection();
        if (listener != platform::kInvalidSocket) {
            platform::closeSocket(listener);
        }
        if (started) {
            platform::netCleanup();
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return listener != platform::kInvalidSocket; }
    uint16_t boundPort() const { return port; }

    // Waits up to timeoutMs for the next connection; the previous one is closed.
    bool accept(int timeoutMs) {
        dropConnection();
        if (!platform::waitReadable(listener, timeoutMs)) {
            return false;
        }
        connection = platform::acceptConnection(listener);
        pending.clear();
        return connection != platform::kInvalidSocket;
    }

    // A connection waiting to be accepted (not waiting longer than timeoutMs).
    bool connectionWaiting(int timeoutMs) { return platform::waitReadable(listener, timeoutMs); }

    bool send(const std::string& text) {
        return sendBytes(std::string_view(text.c_str(), text.size() + 1));
    }
    // Bytes as they are, no NUL added; waits while the peer's buffers are full.
    bool sendBytes(std::string_view bytes) {
        while (!bytes.empty()) {
            long n = platform::sendBytes(connection, bytes.data(), bytes.size());
            if (n <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    // Bytes read after the last whole message: part of a message without its NUL.
    bool partialPending() const { return !pending.empty(); }

    // The next NUL-terminated message, waiting up to timeoutMs in all.
    bool receive(std::string& message, int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto nul = pending.find('\0');
            if (nul != std::string::npos) {
                message = pending.substr(0, nul);
                pending.erase(0, nul + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || connection == platform::kInvalidSocket ||
                !platform::waitReadable(connection, static_cast<int>(left.count()))) {
                return false;
            }
            char buffer[4096];
            long n = platform::receiveBytes(connection, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
        }
    }

    // Calls tick() until a message comes, waiting up to 50 ms after each of at most `ticks`.
    template <typename Tick>
    bool receiveWhileTicking(Tick&& tick, std::string& message, int ticks = 200) {
        for (int i = 0; i < ticks; ++i) {
            tick();
            if (receive(message, 50)) {
                return true;
            }
        }
        return false;
    }

    // True once the peer has closed the connection (anything still unread is dropped), waiting
    // up to timeoutMs in all.
    bool closedByPeer(int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || connection == platform::kInvalidSocket ||
                !platform::waitReadable(connection, static_cast<int>(left.count()))) {
                return false;
            }
            char buffer[4096];
            if (platform::receiveBytes(connection, buffer, sizeof buffer) <= 0) {
                pending.clear();
                return true;
            }
        }
    }

    // Ends the connection with a reset instead of an orderly close.
    void resetConnection() {
        if (connection != platform::kInvalidSocket) {
            testsupport::resetConnection(connection);
            connection = platform::kInvalidSocket;
        }
    }

    void dropConnection() {
        if (connection != platform::kInvalidSocket) {
            platform::closeSocket(connection);
            connection = platform::kInvalidSocket;
        }
    }

  private:
    bool started = false;
    uint16_t port = 0;
    platform::SocketHandle listener = platform::kInvalidSocket;
    platform::SocketHandle connection = platform::kInvalidSocket;
    std::string pending;
};

}  // namespace gaugetest
