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

#include "cdu/key_words.h"
#include "cdu/page_view.h"
#include "cdu/reconnect_hint.h"
#include "cdu/web_server.h"
#include "cdu/web_setup.h"
#include "platform/net.h"
#include "platform/stop_signal.h"
#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    uint16_t port = 3001;
    cdu::Look look = cdu::Look::Airbus;
    std::vector<std::string> keys;
    bool dump = false;
    double exitAfter = -1.0;
    int keyPauseMs = 100;
    bool colours = true;
    bool once = false;
    bool web = false;
    cdu::WebAddress webAddress;
};

// Keys from the browsers waiting for the gauge; more are refused.
constexpr std::size_t kMaxWaitingKeys = 64;

void usage(std::FILE* out) {
    std::fputs(
        "usage: tavisk-cdu [--help] [--port 3001] [--look airbus|boeing] [--keys \"WORD WORD "
        "...\"]\n"
        "                  [--key-pause MS] [--dump] [--exit-after S] [--once] [--no-colour]\n"
        "                  [--web [ADDR:]PORT]\n"
        "  Listens on 127.0.0.1 for the gauge, shows its pages and sends the key words typed\n"
        "  on standard input (several per line, letters in any case; req_page asks for the\n"
        "  page again). Words typed while no gauge is connected are dropped.\n"
        "  --keys       key words sent once the gauge's first page has arrived\n"
        "  --key-pause  pause between those keys, milliseconds (default 100)\n"
        "  --dump       print every raw message received, one per line, instead of the screen\n"
        "  --exit-after end after S seconds\n"
        "  --once       end when the gauge's first connection closes\n"
        "  --port 0     picks a free port (printed on standard error)\n"
        "  --web        also serves the CDU as a web page on ADDR:PORT (ADDR 127.0.0.1 unless\n"
        "               given; PORT 0 picks a free port); its address goes to standard error.\n"
        "               Beyond 127.0.0.1 it prints a pairing address per address of this\n"
        "               computer: a browser opens one once before it can press the keys\n",
        out);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// False with the reason in words when an argument is wrong; --help sets `help`.
bool parseArgs(int argc, char** argv, Options& o, bool& help, std::string& reason) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        double number = 0;
        auto value = [&](const char* what) {
            reason = hasValue ? a + " takes " + what + ", not \"" + argv[i + 1] + "\""
                              : a + " needs " + what;
            return false;
        };
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--port") {
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number > 65535 ||
                number != static_cast<int>(number)) {
                return value("a port number 0-65535");
            }
            o.port = static_cast<uint16_t>(number);
            ++i;
        } else if (a == "--look") {
            std::string look = hasValue ? argv[i + 1] : "";
            if (look == "airbus") {
                o.look = cdu::Look::Airbus;
            } else if (look == "boeing") {
                o.look = cdu::Look::Boeing;
            } else {
                return value("airbus or boeing");
            }
            ++i;
        } else if (a == "--keys" && hasValue) {
            for (std::string& w : words(argv[++i])) {
                o.keys.push_back(w);
            }
        } else if (a == "--key-pause") {
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number > 60000) {
                return value("milliseconds 0-60000");
            }
            o.keyPauseMs = static_cast<int>(number);
            ++i;
        } else if (a == "--exit-after") {
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number >= 1e7) {
                return value("seconds");
            }
            o.exitAfter = number;
            ++i;
        } else if (a == "--web") {
            if (!hasValue || !cdu::parseWebAddress(argv[i + 1], o.webAddress)) {
                return value("[ADDR:]PORT");
            }
            o.web = true;
            ++i;
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--no-colour" || a == "--no-color") {
            o.colours = false;
        } else {
            reason = a == "--keys" ? "--keys needs key words" : "unknown option " + a;
            return false;
        }
    }
    return true;
}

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

class Display {
  public:
    Display(const Options& o, bool terminal, cdu::WebServer* web, std::string webUrl)
        : look(o.look),
          dump(o.dump),
          colours(o.colours && terminal),
          clear(terminal),
          web(web),
          webUrl(std::move(webUrl)) {}

    void show(const std::string& message) {
        if (web != nullptr) {
            web->showPage(message);
        }
        std::lock_guard<std::mutex> lock(m);
        if (dump) {
            std::string line = message;
            for (char& c : line) {
                if (c == '\n' || c == '\r') {
                    c = ' ';
                }
            }
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
        } else {
            cdu::PageView page;
            if (cdu::parsePage(message, look, page)) {
                screen = cdu::renderScreen(page, look, colours);
                draw();
            } else {
                std::fprintf(stdout, "(not a page of this look) %s\n", message.c_str());
            }
        }
        std::fflush(stdout);
    }

    // A word for the user about the keys typed: the status line under the screen in a
    // terminal, standard error otherwise. An empty text clears the status line.
    void note(const std::string& text) {
        std::lock_guard<std::mutex> lock(m);
        if (clear && !dump) {
            if (text != status) {
                status = text;
                draw();
                std::fflush(stdout);
            }
        } else if (!text.empty()) {
            std::fprintf(stderr, "tavisk-cdu: %s\n", text.c_str());
        }
    }

    // The gauge came or went: under a terminal's screen, so a stale page is not taken for
    // a live one (standard error already says it otherwise).
    void link(bool up) {
        if (clear && !dump) {
            note(up ? "" : "NO LINK TO THE SIMULATOR: waiting for the gauge");
        }
    }

  private:
    void draw() {
        if (clear) {
            std::fputs("\x1b[H\x1b[2J", stdout);
        }
        std::fwrite(screen.data(), 1, screen.size(), stdout);
        if (clear) {
            std::fputs(look == cdu::Look::Airbus
                           ? "keys: A-Z 0-9 space slash clear lsk1-6 rsk1-6 INIT DIR "
                             "FPLN RADNAV DATA MENU AIRPORT UP DOWN req_page\n"
                           : "keys: A-Z 0-9 space slash clear del lsk1-6 rsk1-6 initref "
                             "legs rte deparr prog menu next prev req_page\n",
                       stdout);
            if (!webUrl.empty()) {
                std::fprintf(stdout, "web CDU: %s\n", webUrl.c_str());
            }
            if (!status.empty()) {
                std::fprintf(stdout, "%s\n", status.c_str());
            }
        }
    }

    cdu::Look look;
    bool dump;
    bool colours;
    bool clear;
    cdu::WebServer* web;
    std::string webUrl;
    std::mutex m;
    std::string screen;  // the last page drawn
    std::string status;
};

// Reads key words until the input ends: a word that is no key of the look, or one typed while
// no gauge is connected, is dropped with a note. A closed or redirected input just stops the
// reader; only Ctrl-D on a terminal ends the program.
void readInput(std::shared_ptr<Shared> shared, Display* display, cdu::Look look, bool terminal) {
    std::string line;
    while (std::getline(std::cin, line)) {
        for (const std::string& typed : words(line)) {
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

// Collects the NUL-terminated messages of one connection until it ends.
void receive(platform::SocketHandle connection, Shared& shared, Display& display) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        long n = platform::receiveBytes(connection, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t nul;
        while ((nul = pending.find('\0')) != std::string::npos) {
            display.show(pending.substr(0, nul));
            pending.erase(0, nul + 1);
            std::lock_guard<std::mutex> lock(shared.m);
            ++shared.pages;
            shared.wake.notify_all();
        }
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
    Options options;
    bool help = false;
    std::string reason;
    if (!parseArgs(argc, argv, options, help, reason)) {
        std::fprintf(stderr, "tavisk-cdu: %s (tavisk-cdu --help lists the options)\n",
                     reason.c_str());
        return 2;
    }
    if (help) {
        usage(stdout);
        return 0;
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
    Display display(options, colourTerminal, web.get(), webUrl);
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
    while (!finished()) {
        if (!platform::waitReadable(listener, 50)) {
            if (hint.due(Clock::now())) {
                std::fprintf(stderr, "%s\n", cdu::kReconnectHint);
            }
            continue;
        }
        platform::SocketHandle connection = platform::acceptConnection(listener);
        if (connection == platform::kInvalidSocket) {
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
        std::thread receiver(receive, connection, std::ref(*shared), std::ref(display));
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
