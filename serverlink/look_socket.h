// The server link of a look: its page message and key words.
#pragma once

#include <cstdint>

#include "serverlink/socket_manager.h"

namespace airbus {
class AirbusFMC;
}
namespace boeing {
class BoeingFMC;
}

namespace serverlink {

// LookFmc is the look's FMC class, airbus::AirbusFMC or boeing::BoeingFMC; the two are built in
// look_socket.cpp.
template <class LookFmc>
class LookSocket : public SocketManager {
  public:
    // Complete and started: the receive thread is connecting when this returns.
    explicit LookSocket(uint16_t port = SERVER_PORT);
    ~LookSocket() override;

    // Caller holds fmc::fmcLock().
    void sendPage(bool force) override;
    void handleKey(const char* text) override;

  protected:
    fmc::FMC* lookFmc() override;
};

extern template class LookSocket<airbus::AirbusFMC>;
extern template class LookSocket<boeing::BoeingFMC>;

// Classes rather than aliases, so that a class derived from one names it as its base. Each
// stops the receive thread first: the base's destructor would switch the object's virtual
// table while the thread may still dispatch through it.
class AirbusSocket : public LookSocket<airbus::AirbusFMC> {
  public:
    using LookSocket::LookSocket;
    ~AirbusSocket() override { stop(); }
};

class BoeingSocket : public LookSocket<boeing::BoeingFMC> {
  public:
    using LookSocket::LookSocket;
    ~BoeingSocket() override { stop(); }
};

}  // namespace serverlink
