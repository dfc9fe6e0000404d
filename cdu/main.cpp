// tavisk-cdu: stands in for the phone server. Accepts the gauge's connection on 127.0.0.1,
// shows each page message as a CDU screen and sends the key words typed on standard input;
// with --web it also serves the CDU as a web page whose keys go to the gauge too.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cdu/gauge_door.h"
#include "cdu/gauge_hints.h"
#include "cdu/key_queue.h"
#include "cdu/key_words.h"
#include "cdu/look_choice.h"
#include "cdu/options.h"
#include "cdu/page_view.h"
#include "cdu/terminal/terminal_view.h"
#include "cdu/web/pairing_key.h"
#include "cdu/web/web_server.h"
#include "cdu/web/web_setup.h"
#include "platform/browser.h"
#include "platform/net.h"
#include "platform/stop_signal.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Why a listen failed, in words. Winsock's codes (WSAEADDRINUSE 10048, WSAEACCES 10013) have
// no text in every C++ library, so the usual ones are named here.
std::string listenErrorText(int code) {
    if (code == EADDRINUSE || code == 10048) {
#ifdef _WIN32
        return "the port is in use: is another tablet CDU window, or the Tavisk Mobile phone "
               "app's server, running? Close it and start this one again";
#else
        return "the port is in use (is another tavisk-cdu or scripts/run.sh running?)";
#endif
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
    explicit Shared(std::optional<cdu::Look> forced) : looks(forced) {}
    std::mutex m;
    std::condition_variable wake;
    cdu::KeyQueue typed;  // by browser address, and the terminal's
    bool quit = false;    // end of input on a terminal (Ctrl-D)
    bool stdinDone = false;
    bool closed = false;  // the gauge's connection ended
    bool gaugeOnline = false;
    bool gaugeSilent = false;  // connected, but no answer to a page request
    int pages = 0;             // messages on the current connection
    cdu::LookChoice looks;

    // Keys may go to the connected gauge: a forced look takes them from the connection on (as
    // the gauge's first page comes), a look taken from the gauge once that page has told it;
    // never to a gauge of the other look.
    bool keysGo() const {
        return gaugeOnline && looks.keys() && !looks.mismatch() &&
               (looks.forced() || looks.gauge());
    }
};

// Reads key words until the input ends: a word that is no key of the look, or one typed while
// no gauge is connected, is dropped with a note. A closed or redirected input just stops the
// reader; only Ctrl-D on a terminal ends the program.
void readInput(std::shared_ptr<Shared> shared, cdu::TerminalView* display, bool terminal) {
    std::string line;
    while (std::getline(std::cin, line)) {
        for (const std::string& typed : cdu::words(line)) {
            std::optional<cdu::Look> look;
            {
                std::lock_guard<std::mutex> lock(shared->m);
                look = shared->looks.keys();
            }
            if (!look) {
                display->note("no gauge connected, key not sent: " + cdu::printableWord(typed));
                continue;
            }
            std::string word, error;
            if (!cdu::parseTypedKey(*look, typed, word, error)) {
                display->note(error);
                continue;
            }
            std::string refusal;
            {
                std::lock_guard<std::mutex> lock(shared->m);
                if (shared->keysGo() && shared->looks.keys() == look) {
                    shared->typed.pushAlways("terminal", word);
                    shared->wake.notify_all();
                } else if (shared->looks.mismatch()) {
                    refusal = shared->looks.mismatchText() + ": key not sent: " + word;
                } else {
                    refusal = "no gauge connected, key not sent: " + word;
                }
            }
            display->note(refusal);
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
    // The browsers take the look from the pages themselves; the terminal is told.
    void looks(const cdu::LookChoice& looks) {
        const std::string mismatch = looks.mismatchText();
        if (!mismatch.empty()) {
            std::fprintf(stderr,
                         "tavisk-cdu: %s: its pages are not shown and no key goes to it (without "
                         "--look tavisk-cdu takes the look of the gauge)\n",
                         mismatch.c_str());
        } else if (looks.gauge()) {
            std::fprintf(stderr, "tavisk-cdu: the gauge has the %s look\n",
                         cdu::lookTitle(*looks.gauge()));
        }
        terminal.looks(looks.keys(), mismatch);
    }
};

// Collects the NUL-terminated messages of one connection until it ends; `pending` holds the
// bytes the gauge's door read of it. The first page tells the gauge's look.
void receive(platform::SocketHandle connection, Shared& shared, Faces& faces, std::string pending) {
    char buffer[4096];
    for (;;) {
        std::size_t nul;
        while ((nul = pending.find('\0')) != std::string::npos) {
            const std::string message = pending.substr(0, nul);
            pending.erase(0, nul + 1);
            std::optional<cdu::LookChoice> changed;
            {
                std::lock_guard<std::mutex> lock(shared.m);
                if (shared.looks.page(message)) {
                    changed = shared.looks;
                }
            }
            if (changed) {
                faces.looks(*changed);
            }
            faces.show(message);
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

// A start that fails in a console window of its own (a Start-menu entry) would close before
// the pilot reads why: it stays until a key is pressed.
int startFailed(int status) {
    if (platform::consoleClosesWithProgram()) {
        std::fputs("Press a key to close this window.\n", stderr);
        platform::waitForKey();
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::useUtf8Output();
    cdu::Options options;
    bool help = false;
    std::string reason;
    if (!cdu::parseArgs(argc, argv, options, help, reason)) {
        std::fprintf(stderr, "tavisk-cdu: %s (tavisk-cdu --help lists the options)\n",
                     reason.c_str());
        return startFailed(2);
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
        const std::string keyPath = cdu::pairingKeyPath();
        cdu::StoredKey stored = cdu::replacePairingKey(keyPath);
        // A key that is not kept would leave the old one in the file for this start and the
        // next: the tablets would stay paired while the console said otherwise.
        if (stored.key.empty() || (!stored.kept && !keyPath.empty())) {
            std::fprintf(stderr, "%s: no tablet is forgotten\n", stored.message.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s\n", stored.message.c_str());
    }
    int error = 0;
    if (!platform::netStartup(error)) {
        std::fprintf(stderr, "tavisk-cdu: network start failed (%d)\n", error);
        return startFailed(1);
    }
    uint16_t port = 0;
    platform::SocketHandle listener = platform::listenLoopback(options.port, port);
    if (listener == platform::kInvalidSocket) {
        std::fprintf(stderr, "tavisk-cdu: cannot listen on 127.0.0.1:%u: %s\n", options.port,
                     listenErrorText(platform::lastNetError()).c_str());
        platform::netCleanup();
        return startFailed(1);
    }
    std::fprintf(stderr, "tavisk-cdu: listening on 127.0.0.1:%u, %s\n", port,
                 !options.look                        ? "the look of the gauge that connects"
                 : *options.look == cdu::Look::Airbus ? "airbus look"
                                                      : "boeing look");

    // With the web CDU the browsers are the keyboard: the end of the input ends nothing, only
    // Ctrl-C, closing the console or --exit-after do. Caught from here on: a Ctrl-C while the
    // browser opens ends the program cleanly too.
    platform::installStopHandler();
    auto shared = std::make_shared<Shared>(options.look);
    bool interactive = platform::stdinIsTerminal();
    bool colourTerminal = platform::enableTerminalColours();
    cdu::TerminalView display(options.look, options.dump, options.colours, colourTerminal, "");
    std::unique_ptr<cdu::WebServer> web;
    std::string webUrl;
    std::string firstPage;
    if (options.web) {
        web = cdu::startWebCdu(
            options.webAddress, options.look,
            [shared](const std::string& word, const std::string& browser) {
                std::lock_guard<std::mutex> lock(shared->m);
                if (shared->gaugeOnline &&
                    (shared->looks.mismatch() ||
                     (shared->looks.keys() && !cdu::isKeyWord(*shared->looks.keys(), word)))) {
                    // The page checked the word against a look the gauge no longer has.
                    return cdu::KeyResult::OtherLook;
                }
                if (!shared->keysGo()) {
                    return cdu::KeyResult::NoGauge;
                }
                // A frozen gauge would act on it when it runs again, on a screen long gone.
                if (shared->gaugeSilent) {
                    return cdu::KeyResult::Silent;
                }
                // Each browser's keys wait in a share of their own: one that floods fills
                // only its own.
                if (!shared->typed.push(browser, word)) {
                    return cdu::KeyResult::Busy;
                }
                shared->wake.notify_all();
                return cdu::KeyResult::Queued;
            },
            webUrl, firstPage,
            [&display](const std::vector<std::string>& lines) { display.pairing(lines); });
        if (!web) {
            platform::closeSocket(listener);
            platform::netCleanup();
            return startFailed(1);
        }
        if (options.openBrowser && !platform::openInBrowser(firstPage)) {
            std::fprintf(stderr, "tavisk-cdu: cannot open this computer's browser: open %s\n",
                         firstPage.c_str());
        }
    }

    display.web(webUrl);
    display.start();
    Faces faces{display, web.get()};
    // Detached: a read that never returns must not keep the program alive.
    std::thread(readInput, shared, &display, interactive && !options.web).detach();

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
    cdu::GaugeHints hints(start);
    cdu::GaugeDoor door(listener);
    while (!finished()) {
        std::string firstBytes;
        platform::SocketHandle connection = door.wait(50, firstBytes);
        if (connection == platform::kInvalidSocket) {
            if (const char* hint = hints.due(Clock::now())) {
                std::fprintf(stderr, "%s\n", hint);
                if (hint == cdu::kStartHint && web) {
                    web->noGaugeSinceStart();
                }
            }
            continue;
        }
        std::fprintf(stderr, "tavisk-cdu: gauge connected\n");
        hints.gaugeConnected();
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
        cdu::PageWatch watch(connectedAt);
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
            const std::vector<std::string> typed = shared->typed.takeAll();
            const std::size_t late = shared->typed.takeDropped();
            // Keys go after the first page: before it the gauge has no FMC to take them, and
            // without --look its look is not known.
            const bool keysGo = shared->keysGo();
            const cdu::Look look = shared->looks.keys().value_or(cdu::Look::Airbus);
            bool keysDue =
                keysGo && nextKey < options.keys.size() && Clock::now() >= nextKeyAt &&
                (shared->pages > 0 || Clock::now() - connectedAt > std::chrono::seconds(2));
            const cdu::PageWatch::Event heard = watch.update(shared->pages, Clock::now());
            if (heard == cdu::PageWatch::Event::Silent || heard == cdu::PageWatch::Event::Back) {
                shared->gaugeSilent = heard == cdu::PageWatch::Event::Silent;
            }
            lock.unlock();
            switch (heard) {
                case cdu::PageWatch::Event::Ask:
                    sendWord(connection, look, "req_page");
                    break;
                case cdu::PageWatch::Event::Silent:
                case cdu::PageWatch::Event::Back: {
                    const bool silent = heard == cdu::PageWatch::Event::Silent;
                    display.note(silent ? cdu::kSilentNote : cdu::kBackNote);
                    if (web) {
                        web->gaugeSilent(silent);
                    }
                    break;
                }
                case cdu::PageWatch::Event::None:
                    break;
            }
            if (late > 0) {
                display.note(std::to_string(late) +
                             (late == 1 ? " key of a browser was" : " keys of browsers were") +
                             " not sent: they waited more than 2 s to go to the gauge");
            }
            for (const std::string& word : typed) {
                sendWord(connection, look, word);
            }
            if (keysDue) {
                sendWord(connection, look, options.keys[nextKey++]);
                nextKeyAt = Clock::now() + std::chrono::milliseconds(options.keyPauseMs);
            }
            lock.lock();
            shared->wake.wait_for(lock, std::chrono::milliseconds(20));
        }
        shared->gaugeOnline = false;
        shared->gaugeSilent = false;
        // Keys not sent yet were meant for this gauge, not the next one.
        shared->typed.clear();
        const bool hadLook = shared->looks.gaugeGone();
        const std::optional<cdu::Look> keysLook = shared->looks.keys();
        lock.unlock();
        if (hadLook) {
            display.looks(keysLook, "");
        }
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
            hints.gaugeGone(Clock::now());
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
