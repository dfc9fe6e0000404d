// Reading a page message in the tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

// Field n of a page message split at ':' (the header fields hold no ':'); "<missing>" when the
// message has fewer fields.
inline std::string field(const std::string& message, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = message.find(':', start);
        if (start == std::string::npos) {
            return "<missing>";
        }
        ++start;
    }
    return message.substr(start, message.find(':', start) - start);
}

}  // namespace testsupport
