// The TCP link to the phone server on this computer, with its receive thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace serverlink {

constexpr uint16_t SERVER_PORT = 3001;
constexpr const char* kServerHost = "localhost";

class SocketManager {
  public:
    virtual ~SocketManager();
    SocketManager(const SocketManager&) = delete;
    SocketManager& operator=(const SocketManager&) = delete;

    virtual void reconnect();
    virtual void closeConnection();
    virtual bool sendText(const char* text);
    virtual void onReceive(const char* text);
    virtual void sendPage(bool force) = 0;
    virtual bool initSocket();
    virtual void handleKey(const char* text) = 0;

    std::atomic<bool> threadRunning{false};
    std::atomic<bool> connected{false};
    bool created = false;

  protected:
    explicit SocketManager(uint16_t port);
    // Run by the most derived constructor once the object is complete.
    void start();

    uint16_t port;
};

}  // namespace serverlink
