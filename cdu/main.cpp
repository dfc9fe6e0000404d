// tavisk-cdu: stands in for the phone server. Accepts the gauge's connection on 127.0.0.1,
// shows each page message as a CDU screen and sends the key words typed on standard input;
// with --web it also serves the CDU as a web page whose keys go to the gauge too.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cdu/gauge_door.h"
#include "cdu/key_words.h"
#include "cdu/options.h"
#include "cdu/page_view.h"
#include "cdu/reconnect_hint.h"
#include "cdu/terminal/terminal_view.h"
#include "cdu/web/pairing_key.h"
#include "cdu/web/web_server.h"
#include "cdu/web/web_setup.h"
#include "platform/net.h"
#include "platform/stop_signal.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keys from the browsers waiting for the gauge; more are refused.
constexpr std::size_t kMaxWaitingKeys = 64;

// Why a listen failed, in words. Winsock's codes (WSAEADDRINUSE 10048, WSAEACCES 10013) have
// no text in every C++ library, so the usual ones are named here.
std::string listenErrorText(int code) {
    if (code == EADDRINUSE || code == 10048) {
        return "the port is in use (is another tavisk-cdu or scripts/run.sh running?)";
    }
    if (code == EACCES || code == 10013) {
        return "permission denied";
    }
    std::string text = std::system_category().message(code);
    if (text.empty() || text.find("Unknown error") != std::string::npos) {
        text = "error " + std::to_string(code);
    }
    return text;
}

// State of the stdin reader, the receiver and the main loop.
struct Shared {
    std::mutex m;
    std::condition_variable wake;
    std::deque<std::string> typed;
    bool quit = false;  // end of input on a terminal (Ctrl-D)
    bool stdinDone = false;
    bool closed = false;  // the gauge's connection ended
    bool gaugeOnline = false;
    int pages = 0;  // messages on the current connection
};

// Reads key words until the input ends: a word that is no key of the look, or one typed while
// no gauge is connected, is dropped with a note. A closed or redirected input just stops the
// reader; only Ctrl-D on a terminal ends the program.
void readInput(std::shared_ptr<Shared> shared, cdu::TerminalView* display, cdu::Look look,
               bool terminal) {
    std::string line;
    while (std::getline(std::cin, line)) {
        for (const std::string& typed : cdu::words(line)) {
            std::string word, error;
            if (!cdu::parseTypedKey(look, typed, word, error)) {
                display->note(error);
                continue;
            }
            bool online;
            {
                std::lock_guard<std::mutex> lock(shared->m);
                online = shared->gaugeOnline;
                if (online) {
                    shared->typed.push_back(word);
                    shared->wake.notify_all();
                }
            }
            display->note(online ? "" : "no gauge connected, key not sent: " + word);
        }
    }
    std::lock_guard<std::mutex> lock(shared->m);
    shared->stdinDone = true;
    shared->quit = shared->quit || terminal;
    shared->wake.notify_all();
}

// Each page to both faces: the browsers and the terminal.
struct Faces {
    cdu::TerminalView& terminal;
    cdu::WebServer* web;
    void show(const std::string& message) {
        if (web != nullptr) {
            web->showPage(message);
        }
        terminal.show(message);
    }
};

// Collects the NUL-terminated messages of one connection until it ends; `pending` holds the
// bytes the gauge's door read of it.
void receive(platform::SocketHandle connection, Shared& shared, Faces& faces, std::string pending) {
    char buffer[4096];
    for (;;) {
        std::size_t nul;
        while ((nul = pending.find('\0')) != std::string::npos) {
            faces.show(pending.substr(0, nul));
            pending.erase(0, nul + 1);
            std::lock_guard<std::mutex> lock(shared.m);
            ++shared.pages;
            shared.wake.notify_all();
        }
        long n = platform::receiveBytes(connection, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::lock_guard<std::mutex> lock(shared.m);
    shared.closed = true;
    shared.wake.notify_all();
}

bool sendWord(platform::SocketHandle connection, cdu::Look look, const std::string& word) {
    std::string text = cdu::keyMessage(look, word);
    return platform::sendBytes(connection, text.c_str(), text.size() + 1) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    cdu::Options options;
    bool help = false;
    std::string reason;
    if (!cdu::parseArgs(argc, argv, options, help, reason)) {
        std::fprintf(stderr, "tavisk-cdu: %s (tavisk-cdu --help lists the options)\n",
                     reason.c_str());
        return 2;
    }
    if (help) {
        cdu::usage(stdout);
        return 0;
    }
    if (options.version) {
        cdu::printVersion(stdout);
        return 0;
    }
    // A closed log viewer or a script that ended must not end the program: writes to them fail.
    platform::ignoreBrokenPipes();
    if (options.forgetTablets) {
        cdu::StoredKey stored = cdu::replacePairingKey(cdu::pairingKeyPath());
        std::fprintf(stderr, "%s\n", stored.message.c_str());
    }
    int error = 0;
    if (!platform::netStartup(error)) {
        std::fprintf(stderr, "tavisk-cdu: network start failed (%d)\n", error);
        return 1;
    }
    uint16_t port = 0;
    platform::SocketHandle listener = platform::listenLoopback(options.port, port);
    if (listener == platform::kInvalidSocket) {
        std::fprintf(stderr, "tavisk-cdu: cannot listen on 127.0.0.1:%u: %s\n", options.port,
                     listenErrorText(platform::lastNetError()).c_str());
        platform::netCleanup();
        return 1;
    }
    std::fprintf(stderr, "tavisk-cdu: listening on 127.0.0.1:%u, %s look\n", port,
                 options.look == cdu::Look::Airbus ? "airbus" : "boeing");

    auto shared = std::make_shared<Shared>();
    std::unique_ptr<cdu::WebServer> web;
    std::string webUrl;
    if (options.web) {
        web = cdu::startWebCdu(
            options.webAddress, options.look,
            [shared](const std::string& word) {
                std::lock_guard<std::mutex> lock(shared->m);
                if (!shared->gaugeOnline) {
                    return cdu::KeyResult::NoGauge;
                }
                if (shared->typed.size() >= kMaxWaitingKeys) {
                    return cdu::KeyResult::Busy;
                }
                shared->typed.push_back(word);
                shared->wake.notify_all();
                return cdu::KeyResult::Queued;
            },
            webUrl);
        if (!web) {
            platform::closeSocket(listener);
            platform::netCleanup();
            return 1;
        }
    }

    bool interactive = platform::stdinIsTerminal();
    bool colourTerminal = platform::enableTerminalColours();
    cdu::TerminalView display(options.look, options.dump, options.colours, colourTerminal, webUrl);
    Faces faces{display, web.get()};
    // With the web CDU the browsers are the keyboard: the end of the input ends nothing, only
    // Ctrl-C, closing the console or --exit-after do.
    platform::installStopHandler();
    // Detached: a read that never returns must not keep the program alive.
    std::thread(readInput, shared, &display, options.look, interactive && !options.web).detach();

    const Clock::time_point start = Clock::now();
    auto deadlinePassed = [&] {
        return options.exitAfter >= 0 &&
               Clock::now() - start >= std::chrono::duration<double>(options.exitAfter);
    };
    auto finished = [&] {
        std::lock_guard<std::mutex> lock(shared->m);
        return shared->quit || deadlinePassed() || platform::stopRequested();
    };

    std::size_t nextKey = 0;
    cdu::ReconnectHint hint;
    cdu::GaugeDoor door(listener);
    while (!finished()) {
        std::string firstBytes;
        platform::SocketHandle connection = door.wait(50, firstBytes);
        if (connection == platform::kInvalidSocket) {
            if (hint.due(Clock::now())) {
                std::fprintf(stderr, "%s\n", cdu::kReconnectHint);
            }
            continue;
        }
        std::fprintf(stderr, "tavisk-cdu: gauge connected\n");
        hint.gaugeConnected();
        {
            std::lock_guard<std::mutex> lock(shared->m);
            shared->closed = false;
            shared->pages = 0;
            shared->gaugeOnline = true;
        }
        display.link(true);
        if (web) {
            web->gaugeConnected(true);
        }
        std::thread receiver(receive, connection, std::ref(*shared), std::ref(faces),
                             std::move(firstBytes));
        const Clock::time_point connectedAt = Clock::now();
        Clock::time_point nextKeyAt = connectedAt;
        bool gaugeClosed = false;
        std::unique_lock<std::mutex> lock(shared->m);
        for (;;) {
            if (shared->closed) {
                gaugeClosed = true;
                break;
            }
            if (shared->quit || deadlinePassed() || platform::stopRequested()) {
                break;
            }
            std::deque<std::string> typed;
            typed.swap(shared->typed);
            // Keys go after the first page: before it the gauge has no FMC to take them.
            bool keysDue =
                nextKey < options.keys.size() && Clock::now() >= nextKeyAt &&
                (shared->pages > 0 || Clock::now() - connectedAt > std::chrono::seconds(2));
            lock.unlock();
            for (const std::string& word : typed) {
                sendWord(connection, options.look, word);
            }
            if (keysDue) {
                sendWord(connection, options.look, options.keys[nextKey++]);
                nextKeyAt = Clock::now() + std::chrono::milliseconds(options.keyPauseMs);
            }
            lock.lock();
            shared->wake.wait_for(lock, std::chrono::milliseconds(20));
        }
        shared->gaugeOnline = false;
        // Keys not sent yet were meant for this gauge, not the next one.
        shared->typed.clear();
        lock.unlock();
        if (web) {
            web->gaugeConnected(false);
        }
        platform::shutdownSocket(connection);
        receiver.join();
        platform::closeSocket(connection);
        if (options.once) {
            break;
        }
        if (gaugeClosed) {
            std::fprintf(stderr, "tavisk-cdu: gauge disconnected, waiting for it again\n");
            hint.gaugeGone(Clock::now());
            display.link(false);
        }
    }
    platform::closeSocket(listener);
    web.reset();
    platform::netCleanup();
    std::fflush(stdout);
    std::fflush(stderr);
    bool readerDone;
    {
        std::lock_guard<std::mutex> lock(shared->m);
        readerDone = shared->stdinDone;
    }
    if (!readerDone) {
        // The reader is blocked in a read of an input that stays open: leave without waiting.
        std::_Exit(0);
    }
    return 0;
}
