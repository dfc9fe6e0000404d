/*
 * Turns the command line into an Options value and prints the help and version texts. parseArgs
 * walks the arguments once, left to right, storing each value as soon as it passes its check and
 * stopping at the first bad one with a reason for the caller to print. Checks between options wait
 * until the walk is over, so the order of the options does not matter to them.
 */
#include "cdu/options.h"

#include <cstdlib>

#include "cdu/key_words.h"
#include "tavisk_version.h"

namespace cdu {

namespace {

// Both tests are needed: the first refuses text with no number in it, the second a number with
// something after it, such as "100ms". Exponents pass, so "1e3" is 1000.
bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

}  // namespace

void printVersion(std::FILE* out) {
    // The version macro has to be a string literal, since it is joined to its neighbours at
    // compile time.
    std::fputs("tavisk-cdu " TAVISK_VERSION_TEXT "\n", out);
}

void usage(std::FILE* out) {
    // The defaults named here are plain text, not read from Options, so a changed default has to
    // be changed here too.
    std::fputs(
        "usage: tavisk-cdu [--help] [--port 3001] [--look airbus|boeing] [--keys \"WORD WORD "
        "...\"]\n"
        "                  [--key-pause MS] [--dump] [--exit-after S] [--once] [--no-colour]\n"
        "                  [--web [ADDR:]PORT] [--open-browser] [--forget-tablets] [--version]\n"
        "  Listens on 127.0.0.1 for the gauge, shows its pages and sends the key words typed\n"
        "  on standard input (several per line, letters in any case; req_page asks for the\n"
        "  page again). Words typed while no gauge is connected are dropped.\n"
        "  --look       the CDU's look; without it, the look of the gauge that connects\n"
        "               (a gauge of the other look later switches it)\n"
        "  --keys       key words sent once the gauge's first page has arrived\n"
        "  --key-pause  pause between those keys, milliseconds (default 100)\n"
        "  --dump       print every raw message received, one per line, instead of the screen\n"
        "  --exit-after end after S seconds\n"
        "  --once       end when the gauge's first connection closes\n"
        "  --port 0     picks a free port (printed on standard error)\n"
        "  --web        also serves the CDU as a web page on ADDR:PORT (ADDR 127.0.0.1 unless\n"
        "               given; PORT 0 picks a free port); its address goes to standard error.\n"
        "               Beyond 127.0.0.1 a browser of the network pairs once before it can\n"
        "               press the keys: the pairing page http://127.0.0.1:PORT/pair on this\n"
        "               computer shows a code to scan, and a pairing address per address of\n"
        "               this computer goes to standard error. The pairing lasts across restarts\n"
        "  --open-browser  with --web, opens this computer's browser once the server listens:\n"
        "               at the pairing page when tablets of the network pair, else at the CDU\n"
        "  --forget-tablets  forget every paired browser (a new pairing key) before starting\n",
        out);
}

bool parseArgs(int argc, char** argv, Options& o, bool& help, std::string& reason) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        double number = 0;
        // Call this before i moves on, because it quotes argv[i + 1]. "--port x" gives: --port
        // takes a port number 0-65535, not "x"; a last "--port" gives: --port needs a port number
        // 0-65535. It returns false so that a branch can return it directly.
        auto value = [&](const char* what) {
            reason = hasValue ? a + " takes " + what + ", not \"" + argv[i + 1] + "\""
                              : a + " needs " + what;
            return false;
        };
        // Parsing goes on after this, so a bad option later in the line still fails instead of
        // showing the help.
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--port") {
            // The range is tested before the cast, as a double too large for int has no defined
            // conversion. The last test refuses fractions: 80.5 becomes 80, which differs.
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number > 65535 ||
                number != static_cast<int>(number)) {
                return value("a port number 0-65535");
            }
            o.port = static_cast<uint16_t>(number);
            ++i;
        } else if (a == "--look") {
            std::string look = hasValue ? argv[i + 1] : "";
            if (look == "airbus") {
                o.look = Look::Airbus;
            } else if (look == "boeing") {
                o.look = Look::Boeing;
            } else {
                return value("airbus or boeing");
            }
            ++i;
        } else if (a == "--keys" && hasValue) {
            // Words of a repeated --keys are added to the earlier ones. They are not checked
            // against a look, which may be unknown until a gauge connects.
            for (std::string& w : words(argv[++i])) {
                o.keys.push_back(w);
            }
        } else if (a == "--key-pause") {
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number > 60000) {
                return value("milliseconds 0-60000");
            }
            // A fraction is dropped: 99.9 becomes 99.
            o.keyPauseMs = static_cast<int>(number);
            ++i;
        } else if (a == "--exit-after") {
            // Zero is a real limit that ends the program at once; main takes a negative value as
            // no limit, so none is accepted here.
            if (!hasValue || !parseNumber(argv[i + 1], number) || number < 0 || number >= 1e7) {
                return value("seconds");
            }
            o.exitAfter = number;
            ++i;
        } else if (a == "--web") {
            if (!hasValue || !parseWebAddress(argv[i + 1], o.webAddress)) {
                return value("[ADDR:]PORT");
            }
            o.web = true;
            ++i;
        } else if (a == "--open-browser") {
            o.openBrowser = true;
        } else if (a == "--forget-tablets") {
            o.forgetTablets = true;
        } else if (a == "--dump") {
            o.dump = true;
        } else if (a == "--once") {
            o.once = true;
        } else if (a == "--no-colour" || a == "--no-color") {
            o.colours = false;
        } else {
            // --keys gets here only as the last argument, since its branch above also asks for a
            // value.
            reason = a == "--keys" ? "--keys needs key words" : "unknown option " + a;
            return false;
        }
    }
    // Tested after the loop so that --open-browser may stand before --web.
    if (o.openBrowser && !o.web) {
        reason = "--open-browser needs --web";
        return false;
    }
    return true;
}

}  // namespace cdu
