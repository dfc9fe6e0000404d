// The server link of the Boeing look: its page message and key words.
#pragma once

#include <cstdint>

#include "link/socket_manager.h"

namespace serverlink {

class BoeingSocket : public SocketManager {
  public:
    // Complete and started: the receive thread is connecting when this returns.
    explicit BoeingSocket(uint16_t port = SERVER_PORT);
    ~BoeingSocket() override;

    // Caller holds fmc::fmcLock().
    void sendPage(bool force) override;
    void handleKey(const char* text) override;

  protected:
    fmc::FMC* lookFmc() override;
};

}  // namespace serverlink
