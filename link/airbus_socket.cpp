/*
 * Links the Airbus look of the FMC to the server. A key text arrives on the receive thread, is
 * matched and applied under the FMC lock, and the resulting page is then sent if it differs from
 * the last one sent.
 */
#include "link/airbus_socket.h"

#include <cstring>

#include "airbus/airbus_fmc.h"
#include "gauge/module_state.h"
#include "link/page_message.h"

namespace serverlink {

namespace {
airbus::AirbusFMC* airbusFmc() {
    // The cast gives null both when no FMC is active and when the active one has another look.
    auto* fmc = dynamic_cast<airbus::AirbusFMC*>(gauge::activeFmc);
    return fmc != nullptr && fmc->valid() ? fmc : nullptr;
}

// The look's own key words, matched after the shared ones.
void airbusKey(airbus::AirbusFMC& fmc, const char* word) {
    if (std::strcmp(word, "INIT") == 0) {
        fmc.currentPage = airbus::kInitPage;
    } else if (std::strcmp(word, "DIR") == 0) {
        fmc.directKey();
    } else if (std::strcmp(word, "FPLN") == 0) {
        fmc.currentPage = airbus::kFlightPlanPage;
    } else if (std::strcmp(word, "RADNAV") == 0) {
        fmc.currentPage = airbus::kRadioNavPage;
    } else if (std::strcmp(word, "DATA") == 0) {
        fmc.currentPage = airbus::kDataIndexPage;
    } else if (std::strcmp(word, "MENU") == 0) {
        fmc.currentPage = airbus::kMenuPage;
    } else if (std::strcmp(word, "AIRPORT") == 0) {
        fmc.airportKey();
    } else if (std::strcmp(word, "UP") == 0) {
        fmc.upKey();
    } else if (std::strcmp(word, "DOWN") == 0) {
        fmc.downKey();
    }
}
}  // namespace

AirbusSocket::AirbusSocket(uint16_t port) : SocketManager(port) {
    // Started here rather than in the base constructor, so that the thread's virtual calls reach
    // this class.
    start();
}

AirbusSocket::~AirbusSocket() {
    // Joins the thread while the overrides it calls still exist; the base destructor would be too
    // late.
    stop();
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
    std::unique_lock<std::mutex> lock;
    if (!lockFmc(lock)) {
        return;
    }
    airbus::AirbusFMC* fmc = airbusFmc();
    const char* word = keyWord(text, 'A', fmc != nullptr);
    if (word == nullptr) {
        return;
    }
    if (!sharedKey(*fmc, word)) {
        airbusKey(*fmc, word);
    }
    sendPage(false);
}

}  // namespace serverlink
