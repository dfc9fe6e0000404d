#include "serverlink/socket_manager.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "fmc/fmc.h"
#include "fmc/fmc_lock.h"
#include "gauge/log.h"
#include "serverlink/key_message.h"
#include "textutil/bounded.h"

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
    // A tick holds the lock for microseconds: try again at once for a short while before
    // waiting in steps of a millisecond, so a key that meets a tick is not held up by a step.
    auto end = std::chrono::steady_clock::now() + kLockSpin;
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
        lock.try_lock();
    }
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
    std::lock_guard<std::mutex> lock(outMutex);
    if (socketHandle == platform::kInvalidSocket ||
        !outgoing.offer(text, std::strlen(text), true)) {
        return false;
    }
    return flushLocked() != FlushResult::Failed;
}

FlushResult SocketManager::flushLocked() {
    return outgoing.flush([this](const char* data, std::size_t length) -> long {
        long n = platform::sendBytes(socketHandle, data, length);
        return n == platform::kWouldBlock ? 0 : n;
    });
}

void SocketManager::flushOutgoing() {
    std::lock_guard<std::mutex> lock(outMutex);
    flushLocked();
}

bool SocketManager::outputWaiting() {
    std::lock_guard<std::mutex> lock(outMutex);
    return outgoing.waiting();
}

const char* SocketManager::lastSent() {
    std::lock_guard<std::mutex> lock(outMutex);
    return outgoing.newest();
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
    textutil::copyText(hostName, kServerHost);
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
    platform::setSendBufferSize(socketHandle, kSendBufferSize);
    netStarted = true;
    logLine("InitSocket - SUCCESS");
    if (!threadRunning) {
        try {
            threadHandle = std::thread(&SocketManager::receiveLoop, this);
        } catch (const std::exception& e) {
            // Nothing may leave the gauge callback: this counts as a socket that could not be
            // made, and the next tick tries again from the start.
            logLine("InitSocket - Failed to create the receive thread: %s", e.what());
            platform::closeSocket(socketHandle);
            socketHandle = platform::kInvalidSocket;
            platform::netCleanup();
            netStarted = false;
            return false;
        }
    }
    return true;
}

void SocketManager::receiveLoop() {
    threadRunning = true;
    logLine("Socket Thread started");
    bool again = false;
    while (connectToServer()) {
        logLine("Thread ready");
        if (again) {
            resendPage();
        }
        exchange();
        if (!gauge::reconnectLink || !renewSocket()) {
            break;
        }
        again = true;
    }
    threadRunning = false;
    logLine("Ending thread");
    // The handle is closed when the object goes, so no send of the gauge thread can hit a
    // reused handle; shut down, every later send fails without effect.
    platform::shutdownSocket(socketHandle);
}

bool SocketManager::connectToServer() {
    while (!isStopping()) {
        if (platform::connectIpv4(socketHandle, hostAddress, port)) {
            if (!platform::setNonBlocking(socketHandle)) {
                // A blocking socket could hold the simulator's thread in a send: not usable.
                logLine("* non-blocking mode failed with error: %d", platform::lastNetError());
                return false;
            }
            std::lock_guard<std::mutex> lock(stopMutex);
            // A stop that came before the connect could not shut it down: look again.
            if (stopping) {
                return false;
            }
            connected = true;
            return true;
        }
        logLine("* connect failed, trying again...");
        if (!pause(kConnectRetryPause)) {
            return false;
        }
    }
    return false;
}

bool SocketManager::renewSocket() {
    if (isStopping()) {
        return false;
    }
    // Ticks send nothing until the link is connected again.
    connected = false;
    logLine("Connection lost - reconnecting");
    for (;;) {
        platform::SocketHandle fresh = platform::openTcpSocket();
        if (fresh != platform::kInvalidSocket) {
            platform::setSendBufferSize(fresh, kSendBufferSize);
        }
        {
            // A send of the gauge thread uses the handle under outMutex, a stop under stopMutex:
            // with both held the old handle can go.
            std::lock_guard<std::mutex> out(outMutex);
            std::lock_guard<std::mutex> stopLock(stopMutex);
            if (stopping) {
                if (fresh != platform::kInvalidSocket) {
                    platform::closeSocket(fresh);
                }
                return false;
            }
            if (fresh != platform::kInvalidSocket) {
                platform::closeSocket(socketHandle);
                socketHandle = fresh;
                outgoing.restart();
            }
        }
        if (fresh != platform::kInvalidSocket) {
            incoming.clear();
            return true;
        }
        logLine("InitSocket - Failed to create Socket");
        if (!pause(kConnectRetryPause)) {
            return false;
        }
    }
}

void SocketManager::resendPage() {
    logLine("Reconnected - sending the current page");
    std::unique_lock<std::mutex> lock;
    if (lockFmc(lock)) {
        sendPage(true);
    }
}

void SocketManager::exchange() {
    using Clock = std::chrono::steady_clock;
    char buffer[kReceiveBufferSize];
    Clock::time_point heldSince{};
    for (;;) {
        auto wait = kWakeInterval;
        if (incoming.holding()) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(heldSince + kHeldTextWait -
                                                                     Clock::now());
            wait = std::max(std::chrono::milliseconds(0), std::min(wait, left));
        }
        platform::SocketReadiness ready =
            platform::waitSocket(socketHandle, outputWaiting(), static_cast<int>(wait.count()));
        if (isStopping()) {
            return;
        }
        if (ready.writable) {
            flushOutgoing();
        }
        if (ready.readable) {
            logLine("Thread run...");
            long n = platform::receiveBytes(socketHandle, buffer, sizeof buffer);
            if (isStopping()) {
                return;
            }
            if (n == 0) {
                logLine("* connection closed");
                return;
            }
            if (n < 0 && n != platform::kWouldBlock) {
                logLine("* recv failed with error: %d\n", platform::lastNetError());
                return;
            }
            if (n > 0 && onChunk(buffer, static_cast<std::size_t>(n))) {
                heldSince = Clock::now();
            }
        }
        if (incoming.holding() && Clock::now() - heldSince >= kHeldTextWait) {
            onHeldTimeout();
        }
    }
}

bool SocketManager::onChunk(const char* bytes, std::size_t length) {
    // The rest of a held text may have been in the dropped chunk: drop the held part too.
    if (length == kIgnoredChunkSize) {
        incoming.discard();
        return false;
    }
    if (length > kReceiveBufferSize) {
        length = kReceiveBufferSize;
    }
    return incoming.add(bytes, length, [this](const char* text) { handOver(text); });
}

void SocketManager::onHeldTimeout() {
    incoming.release([this](const char* text) { handOver(text); });
}

void SocketManager::handOver(const char* text) {
    // Once the object is being stopped no text reaches the FMC.
    if (!isStopping()) {
        onReceive(text);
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
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(outMutex);
        queued = outgoing.offer(pageBuffer, length, force);
        if (outgoing.waiting()) {
            flushLocked();
        }
    }
    if (queued) {
        logLine("%s", pageBuffer);
    }
}

}  // namespace serverlink
