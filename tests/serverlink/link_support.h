// Helpers of the server link suites: a loopback server at a port picked at run time, FMCs that
// record the key operations they get, and the active-FMC slot of the module.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "airbus/airbus_fmc.h"
#include "boeing/boeing_fmc.h"
#include "fmc/fmc_lock.h"
#include "gauge/module_state.h"
#include "platform/net.h"
#include "serverlink/socket_manager.h"
#include "tests/support/page_field.h"
#include "tests/support/process_resources.h"
#include "tests/support/wait.h"

namespace linktest {

using namespace std::chrono_literals;

using testsupport::waitFor;

// What the phone server would be: accepts the link and reads its NUL-terminated messages.
class TestServer {
  public:
    explicit TestServer(uint16_t wanted = 0) {
        int error = 0;
        platform::netStartup(error);
        listener = platform::listenLoopback(wanted, port);
    }
    ~TestServer() {
        closeClient();
        if (listener != platform::kInvalidSocket) {
            platform::closeSocket(listener);
        }
        platform::netCleanup();
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool listening() const { return listener != platform::kInvalidSocket; }

    bool accept(int timeoutMs = 10000) {
        if (!platform::waitReadable(listener, timeoutMs)) {
            return false;
        }
        // A new connection starts with nothing read.
        closeClient();
        pending.clear();
        eof = false;
        client = platform::acceptConnection(listener);
        return client != platform::kInvalidSocket;
    }

    // A connection is waiting to be accepted.
    bool connectionPending(int timeoutMs) { return platform::waitReadable(listener, timeoutMs); }

    // The next message, without its NUL; false when none came in time or the link closed.
    bool next(std::string& message, int timeoutMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t nul = pending.find('\0');
            if (nul != std::string::npos) {
                message = pending.substr(0, nul);
                pending.erase(0, nul + 1);
                return true;
            }
            if (!readMore(end)) {
                return false;
            }
        }
    }

    // True when the link closed its end within the time; messages that come first are kept.
    bool closedByClient(int timeoutMs = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readMore(end)) {
        }
        return eof;
    }

    // Every message read so far and not yet taken by next().
    bool anyMessagePending() const { return pending.find('\0') != std::string::npos; }

    bool send(std::string_view bytes) {
        return platform::sendBytes(client, bytes.data(), bytes.size()) ==
               static_cast<long>(bytes.size());
    }

    // The server drops the connection with a reset instead of an orderly close.
    void resetClient() {
        if (client != platform::kInvalidSocket) {
            testsupport::resetConnection(client);
            client = platform::kInvalidSocket;
        }
    }

    void closeClient() {
        if (client != platform::kInvalidSocket) {
            platform::closeSocket(client);
            client = platform::kInvalidSocket;
        }
    }

    uint16_t port = 0;

  private:
    bool readMore(std::chrono::steady_clock::time_point end) {
        if (eof || client == platform::kInvalidSocket) {
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !platform::waitReadable(client, static_cast<int>(left.count()))) {
            return false;
        }
        char buffer[4096];
        long n = platform::receiveBytes(client, buffer, sizeof buffer);
        if (n <= 0) {
            eof = true;
            return false;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    platform::SocketHandle listener = platform::kInvalidSocket;
    platform::SocketHandle client = platform::kInvalidSocket;
    std::string pending;
    bool eof = false;
};

// A port on which nothing listens: taken from the system, then given back. Winsock must be
// started around it; nothing else may have done so yet.
inline uint16_t deadPort() {
    int error = 0;
    if (!platform::netStartup(error)) {
        return 0;
    }
    uint16_t port = 0;
    platform::SocketHandle s = platform::listenLoopback(0, port);
    if (s != platform::kInvalidSocket) {
        platform::closeSocket(s);
    }
    platform::netCleanup();
    return port;
}

using testsupport::field;

class RecordingAirbus : public airbus::AirbusFMC {
  public:
    void typeCharacter(char c) override {
        calls.push_back(std::string("type:") + c);
        AirbusFMC::typeCharacter(c);
    }
    void lineSelect(int key) override { calls.push_back("select:" + std::to_string(key)); }
    void clearKey() override {
        calls.push_back("clear");
        AirbusFMC::clearKey();
    }
    std::vector<std::string> calls;
};

class RecordingBoeing : public boeing::BoeingFMC {
  public:
    void typeCharacter(char c) override {
        calls.push_back(std::string("type:") + c);
        BoeingFMC::typeCharacter(c);
    }
    void lineSelect(int key) override { calls.push_back("select:" + std::to_string(key)); }
    void clearKey() override { calls.push_back("clear"); }
    void delKey() override { calls.push_back("del"); }
    void initRefKey() override { calls.push_back("initref"); }
    void menuKey() override { calls.push_back("menu"); }
    void rteKey() override { calls.push_back("rte"); }
    void legsKey() override { calls.push_back("legs"); }
    void prevPageKey() override { calls.push_back("prev"); }
    void nextPageKey() override { calls.push_back("next"); }
    void depArrKey() override { calls.push_back("deparr"); }
    void progKey() override { calls.push_back("prog"); }
    std::vector<std::string> calls;
};

// Puts an FMC into the module's slot for the scope, as the gauge does under the FMC lock.
class ActiveFmc {
  public:
    explicit ActiveFmc(fmc::FMC* f) {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        gauge::activeFmc = f;
    }
    ~ActiveFmc() {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        gauge::activeFmc = nullptr;
    }
    ActiveFmc(const ActiveFmc&) = delete;
    ActiveFmc& operator=(const ActiveFmc&) = delete;
};

// One tick's page send, under the lock as the gauge does it.
inline void tick(serverlink::SocketManager& link) {
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    link.sendPage(false);
}

// Exposes the chunk handling and stops the thread before anything of the test class goes.
// Only for links that never connect: the receive thread then never touches the held bytes.
template <typename Base>
class Probe : public Base {
  public:
    explicit Probe(uint16_t port) : Base(port) {}
    ~Probe() override { this->stop(); }
    using Base::holdingText;
    using Base::onChunk;
    using Base::onHeldTimeout;
    // One chunk, then what it left without NUL handed over as its wait would run out.
    void wholeChunk(const std::string& bytes) {
        this->onChunk(bytes.data(), bytes.size());
        this->onHeldTimeout();
    }
};

}  // namespace linktest
