#include "link/boeing_socket.h"

#include <cstring>

#include "boeing/boeing_fmc.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "link/page_message.h"

namespace serverlink {

namespace {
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

void BoeingSocket::sendPage(bool force) {
    if (!connected) {
        return;
    }
    boeing::BoeingFMC* fmc = boeingFmc();
    if (fmc == nullptr) {
        return;
    }
    std::size_t length = buildBoeingPage(*fmc, pageBuffer, sizeof pageBuffer);
    if (force || std::strcmp(pageBuffer, lastSentPage) != 0) {
        logLine("%s", pageBuffer);
        sendText(pageBuffer);
        std::memcpy(lastSentPage, pageBuffer, length + 1);
    }
}

void BoeingSocket::handleKey(const char* text) {
    std::unique_lock<std::mutex> lock;
    if (!lockFmc(lock)) {
        return;
    }
    boeing::BoeingFMC* fmc = boeingFmc();
    const char* word = keyWord(text, 'B', fmc != nullptr);
    if (word == nullptr) {
        return;
    }
    if (std::strcmp(word, "del") == 0) {
        fmc->delKey();
    } else if (std::strcmp(word, "clear") == 0) {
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
    } else if (std::strcmp(word, "initref") == 0) {
        fmc->initRefKey();
    } else if (std::strcmp(word, "legs") == 0) {
        fmc->legsKey();
    } else if (std::strcmp(word, "rte") == 0) {
        fmc->rteKey();
    } else if (std::strcmp(word, "deparr") == 0) {
        fmc->depArrKey();
    } else if (std::strcmp(word, "prog") == 0) {
        fmc->progKey();
    } else if (std::strcmp(word, "menu") == 0) {
        fmc->menuKey();
    } else if (std::strcmp(word, "next") == 0) {
        fmc->nextPageKey();
    } else if (std::strcmp(word, "prev") == 0) {
        fmc->prevPageKey();
    }
    sendPage(false);
}

}  // namespace serverlink
