/*
 * Ties the shared socket manager to the Boeing FMC: pages are built from the active FMC, and key
 * texts are passed on with the Boeing letter.
 */
#include "link/boeing_socket.h"

#include "boeing/boeing_fmc.h"
#include "gauge/module_state.h"
#include "link/key_message.h"
#include "link/page_message.h"

namespace serverlink {

namespace {
// Null when no FMC is active, when the active one is of another class, or when it is not valid.
boeing::BoeingFMC* boeingFmc() {
    auto* fmc = dynamic_cast<boeing::BoeingFMC*>(gauge::activeFmc);
    return fmc != nullptr && fmc->valid() ? fmc : nullptr;
}
}  // namespace

BoeingSocket::BoeingSocket(uint16_t port) : SocketManager(port) {
    start();
}

BoeingSocket::~BoeingSocket() {
    stop();
}

fmc::FMC* BoeingSocket::lookFmc() {
    return boeingFmc();
}

void BoeingSocket::sendPage(bool force) {
    if (!connected) {
        return;
    }
    boeing::BoeingFMC* fmc = boeingFmc();
    if (fmc == nullptr) {
        return;
    }
    sendBuiltPage(force, buildBoeingPage(*fmc, pageBuffer, sizeof pageBuffer));
}

void BoeingSocket::handleKey(const char* text) {
    handleKeyMessage(text, kBoeingLetter);
}

}  // namespace serverlink
