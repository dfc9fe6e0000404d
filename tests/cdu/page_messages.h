// Page messages as the two looks' gauges write them, for the tests of tavisk-cdu.
#pragma once

#include <string>

namespace cdutest {

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// An Airbus page: its title and scratchpad, no scroll marks, twelve empty green lines and twelve
// empty white labels.
inline std::string airbusPage(const std::string& title, const std::string& scratchpad = "") {
    return "PAGE:" + title + ":" + scratchpad + "::" + repeat(":#00FF00!", 12) +
           repeat(":#FFFFFF!", 12);
}

// A Boeing page: its title, page 1/1 and thirty empty fields.
inline std::string boeingPage(const std::string& title) {
    return "PAGE:" + title + ":1/1:" + repeat(":", 30);
}

}  // namespace cdutest
