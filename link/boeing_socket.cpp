/*
 * Links the Boeing look of the FMC to the server, with the same flow as its Airbus counterpart:
 * lock, match the key word, apply it, send the page if it changed. Key words are compared exactly,
 * so case matters.
 */
#include "link/boeing_socket.h"

#include <cstring>

#include "boeing/boeing_fmc.h"
#include "gauge/module_state.h"
#include "link/page_message.h"

namespace serverlink {

namespace {
boeing::BoeingFMC* boeingFmc() {
    auto* fmc = dynamic_cast<boeing::BoeingFMC*>(gauge::activeFmc);
    return fmc != nullptr && fmc->valid() ? fmc : nullptr;
}

// The look's own key words, matched after the shared ones.
void boeingKey(boeing::BoeingFMC& fmc, const char* word) {
    if (std::strcmp(word, "initref") == 0) {
        fmc.initRefKey();
    } else if (std::strcmp(word, "legs") == 0) {
        fmc.legsKey();
    } else if (std::strcmp(word, "rte") == 0) {
        fmc.rteKey();
    } else if (std::strcmp(word, "deparr") == 0) {
        fmc.depArrKey();
    } else if (std::strcmp(word, "prog") == 0) {
        fmc.progKey();
    } else if (std::strcmp(word, "menu") == 0) {
        fmc.menuKey();
    } else if (std::strcmp(word, "next") == 0) {
        fmc.nextPageKey();
    } else if (std::strcmp(word, "prev") == 0) {
        fmc.prevPageKey();
    }
}
}  // namespace

BoeingSocket::BoeingSocket(uint16_t port) : SocketManager(port) {
    // The thread may call the virtual functions at once, so it starts only when the base part is
    // complete.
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
    sendBuiltPage(force, buildBoeingPage(*fmc, pageBuffer, sizeof pageBuffer));
}

void BoeingSocket::handleKey(const char* text) {
    std::unique_lock<std::mutex> lock;
    // A false result means the link is stopping; the key is dropped so that the destructor can
    // join this thread.
    if (!lockFmc(lock)) {
        return;
    }
    boeing::BoeingFMC* fmc = boeingFmc();
    const char* word = keyWord(text, 'B', fmc != nullptr);
    if (word == nullptr) {
        return;
    }
    // Tested before the shared words, so this look's own delete handling takes precedence.
    if (std::strcmp(word, "del") == 0) {
        fmc->delKey();
    } else if (!sharedKey(*fmc, word)) {
        boeingKey(*fmc, word);
    }
    sendPage(false);
}

}  // namespace serverlink
