#include "link/airbus_socket.h"

#include "airbus/airbus_fmc.h"
#include "gauge/module_state.h"
#include "link/key_message.h"
#include "link/page_message.h"

namespace serverlink {

namespace {
airbus::AirbusFMC* airbusFmc() {
    auto* fmc = dynamic_cast<airbus::AirbusFMC*>(gauge::activeFmc);
    return fmc != nullptr && fmc->valid() ? fmc : nullptr;
}
}  // namespace

AirbusSocket::AirbusSocket(uint16_t port) : SocketManager(port) {
    start();
}

AirbusSocket::~AirbusSocket() {
    stop();
}

fmc::FMC* AirbusSocket::lookFmc() {
    return airbusFmc();
}

void AirbusSocket::sendPage(bool force) {
    if (!connected) {
        return;
    }
    airbus::AirbusFMC* fmc = airbusFmc();
    if (fmc == nullptr) {
        return;
    }
    sendBuiltPage(force, buildAirbusPage(*fmc, pageBuffer, sizeof pageBuffer));
}

void AirbusSocket::handleKey(const char* text) {
    handleKeyMessage(text, kAirbusLetter);
}

}  // namespace serverlink
