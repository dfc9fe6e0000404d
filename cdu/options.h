// tavisk-cdu's command line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cdu/page_view.h"
#include "cdu/web/web_address.h"

namespace cdu {

struct Options {
    uint16_t port = 3001;
    // Forced by --look; without it, the look of the gauge that connects.
    std::optional<Look> look;
    std::vector<std::string> keys;
    bool dump = false;
    double exitAfter = -1.0;
    int keyPauseMs = 100;
    bool colours = true;
    bool once = false;
    bool web = false;
    bool forgetTablets = false;
    bool openBrowser = false;  // --open-browser: this computer's browser at the web CDU
    WebAddress webAddress;
    bool version = false;  // --version: print the version and end
};

// The options and what they do, as --help prints them.
void usage(std::FILE* out);

// "tavisk-cdu <version>", as --version prints it.
void printVersion(std::FILE* out);

// False with the reason in words when an argument is wrong; --help sets `help`.
bool parseArgs(int argc, char** argv, Options& o, bool& help, std::string& reason);

}  // namespace cdu
