#include "link/socket_manager.h"

#include <cstring>

#include "fmc/fmc.h"
#include "fmc/fmc_lock.h"
#include "fmc/text.h"
#include "gauge/log.h"
#include "link/key_message.h"

namespace serverlink {

SocketManager::SocketManager(uint16_t port) : port(port) {}

void SocketManager::start() {
    created = initSocket();
    logLine("Socket creation %s", created ? "successful" : "failure");
}

SocketManager::~SocketManager() {
    stop();
    if (socketHandle != platform::kInvalidSocket || netStarted) {
        closeConnection();
    }
    connected = false;
    created = false;
}

void SocketManager::stop() {
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
        // Wakes a receive or connect in progress; the handle itself stays until the thread is gone.
        if (socketHandle != platform::kInvalidSocket) {
            platform::shutdownSocket(socketHandle);
        }
    }
    stopWake.notify_all();
    if (threadHandle.joinable()) {
        threadHandle.join();
    }
}

bool SocketManager::isStopping() {
    std::lock_guard<std::mutex> lock(stopMutex);
    return stopping;
}

bool SocketManager::pause(std::chrono::milliseconds duration) {
    std::unique_lock<std::mutex> lock(stopMutex);
    return !stopWake.wait_for(lock, duration, [this] { return stopping; });
}

bool SocketManager::lockFmc(std::unique_lock<std::mutex>& lock) {
    lock = std::unique_lock<std::mutex>(fmc::fmcLock(), std::try_to_lock);
    while (!lock.owns_lock()) {
        // The lock is held briefly by a tick; or for good by a destruction that waits for us.
        std::unique_lock<std::mutex> wait(stopMutex);
        if (stopWake.wait_for(wait, std::chrono::milliseconds(1), [this] { return stopping; })) {
            return false;
        }
        wait.unlock();
        lock.try_lock();
    }
    return true;
}

void SocketManager::reconnect() {
    created = initSocket();
    logLine("Socket creation %s", created ? "successful" : "failure");
}

void SocketManager::closeConnection() {
    int result = 0;
    if (socketHandle != platform::kInvalidSocket) {
        result = platform::closeSocket(socketHandle);
        socketHandle = platform::kInvalidSocket;
    }
    logLine("Close Socket returned %d - WinSock Clean Up", result);
    if (netStarted) {
        platform::netCleanup();
        netStarted = false;
    }
}

bool SocketManager::sendText(const char* text) {
    if (socketHandle == platform::kInvalidSocket) {
        return false;
    }
    return platform::sendBytes(socketHandle, text, std::strlen(text) + 1) >= 0;
}

void SocketManager::onReceive(const char* text) {
    logLine("Socket receive: %s", text);
    if (std::strncmp(text, "req_page", 8) == 0) {
        logLine("***** PAGE REQUEST *****");
        // The pause is taken outside the FMC lock; a destruction cuts it short.
        std::unique_lock<std::mutex> lock;
        if (pause(kPageRequestPause) && lockFmc(lock)) {
            sendPage(true);
        }
        return;
    }
    handleKey(text);
}

bool SocketManager::initSocket() {
    if (threadHandle.joinable()) {
        // The link has had its thread: a closed connection stays closed until the object is
        // made again.
        return created;
    }
    logLine("WinSock StartUp");
    int error = 0;
    if (!platform::netStartup(error)) {
        logLine("InitSocket - WSAStartup failed with error: %d", error);
        return false;
    }
    char hostName[100] = {};
    fmc::copyText(hostName, kServerHost);
    if (!platform::resolveIpv4(hostName, hostAddress)) {
        logLine("InitSocket - Failed gethostbyname()");
        platform::netCleanup();
        return false;
    }
    socketHandle = platform::openTcpSocket();
    if (socketHandle == platform::kInvalidSocket) {
        logLine("InitSocket - Failed to create Socket");
        // Balance the startup so a later retry does not pile them up.
        platform::netCleanup();
        return false;
    }
    netStarted = true;
    logLine("InitSocket - SUCCESS");
    if (!threadRunning) {
        threadHandle = std::thread(&SocketManager::receiveLoop, this);
    }
    return true;
}

void SocketManager::receiveLoop() {
    threadRunning = true;
    logLine("Socket Thread started");
    bool ready = false;
    while (!isStopping()) {
        if (platform::connectIpv4(socketHandle, hostAddress, port)) {
            std::lock_guard<std::mutex> lock(stopMutex);
            // A stop that came before the connect could not shut it down: look again.
            if (!stopping) {
                connected = true;
                ready = true;
            }
            break;
        }
        logLine("* connect failed, trying again...");
        if (!pause(kConnectRetryPause)) {
            break;
        }
    }
    if (ready) {
        logLine("Thread ready");
        char buffer[kReceiveBufferSize];
        while (threadRunning) {
            logLine("Thread run...");
            long n = platform::receiveBytes(socketHandle, buffer, sizeof buffer);
            if (isStopping()) {
                break;
            }
            if (n == 0) {
                logLine("* connection closed");
                break;
            }
            if (n < 0) {
                logLine("* recv failed with error: %d\n", platform::lastNetError());
                break;
            }
            onChunk(buffer, static_cast<std::size_t>(n));
        }
    }
    threadRunning = false;
    logLine("Ending thread");
    // The handle is closed when the object goes, so no send of the gauge thread can hit a
    // reused handle; shut down, every later send fails without effect.
    platform::shutdownSocket(socketHandle);
}

void SocketManager::onChunk(const char* bytes, std::size_t length) {
    if (length == kIgnoredChunkSize) {
        return;
    }
    // One byte more than a receive takes, so a chunk without NUL still ends in one.
    char texts[kReceiveBufferSize + 1];
    if (length > kReceiveBufferSize) {
        length = kReceiveBufferSize;
    }
    std::memcpy(texts, bytes, length);
    texts[length] = '\0';
    std::size_t start = 0;
    while (start < length && !isStopping()) {
        const char* text = texts + start;
        std::size_t textLength = std::strlen(text);
        if (textLength > 0) {
            onReceive(text);
        }
        start += textLength + 1;
    }
}

void SocketManager::handleKeyMessage(const char* text, char lookLetter) {
    std::unique_lock<std::mutex> lock;
    if (!lockFmc(lock)) {
        return;
    }
    logLine("Input received: %s", text);
    fmc::FMC* fmc = lookFmc();
    if (fmc == nullptr) {
        return;
    }
    KeyMessage message = parseKeyMessage(text, lookLetter);
    if (message.status == KeyMessage::Status::NotAKey) {
        return;
    }
    if (message.status == KeyMessage::Status::WrongLook) {
        logLine("Wrong DCG loaded");
        return;
    }
    fmc->pressKey(message.key);
    sendPage(false);
}

void SocketManager::sendBuiltPage(bool force, std::size_t length) {
    if (force || std::strcmp(pageBuffer, lastSentPage) != 0) {
        logLine("%s", pageBuffer);
        sendText(pageBuffer);
        std::memcpy(lastSentPage, pageBuffer, length + 1);
    }
}

}  // namespace serverlink
