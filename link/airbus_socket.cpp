#include "link/airbus_socket.h"

#include <cstring>

#include "airbus/airbus_fmc.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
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

void AirbusSocket::sendPage(bool force) {
    if (!connected) {
        return;
    }
    airbus::AirbusFMC* fmc = airbusFmc();
    if (fmc == nullptr) {
        return;
    }
    std::size_t length = buildAirbusPage(*fmc, pageBuffer, sizeof pageBuffer);
    if (force || std::strcmp(pageBuffer, lastSentPage) != 0) {
        logLine("%s", pageBuffer);
        sendText(pageBuffer);
        std::memcpy(lastSentPage, pageBuffer, length + 1);
    }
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
    if (std::strcmp(word, "clear") == 0) {
        fmc->clearKey();
    } else if (std::strcmp(word, "space") == 0) {
        fmc->typeCharacter(' ');
    } else if (std::strcmp(word, "slash") == 0) {
        fmc->typeCharacter('/');
    } else if (word[0] != '\0' && word[1] == '\0') {
        fmc->typeCharacter(word[0]);
    } else if (std::strncmp(word, "lsk", 3) == 0 || std::strncmp(word, "rsk", 3) == 0) {
        int key = lineKey(word, word[0] == 'r' ? 6 : 0);
        if (key >= 0) {
            fmc->lineSelect(key);
        }
    } else if (std::strcmp(word, "INIT") == 0) {
        fmc->currentPage = airbus::kInitPage;
    } else if (std::strcmp(word, "DIR") == 0) {
        fmc->directKey();
    } else if (std::strcmp(word, "FPLN") == 0) {
        fmc->currentPage = airbus::kFlightPlanPage;
    } else if (std::strcmp(word, "RADNAV") == 0) {
        fmc->currentPage = airbus::kRadioNavPage;
    } else if (std::strcmp(word, "DATA") == 0) {
        fmc->currentPage = airbus::kDataIndexPage;
    } else if (std::strcmp(word, "MENU") == 0) {
        fmc->currentPage = airbus::kMenuPage;
    } else if (std::strcmp(word, "AIRPORT") == 0) {
        fmc->airportKey();
    } else if (std::strcmp(word, "UP") == 0) {
        fmc->upKey();
    } else if (std::strcmp(word, "DOWN") == 0) {
        fmc->downKey();
    }
    sendPage(false);
}

}  // namespace serverlink
