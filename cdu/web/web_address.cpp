/*
 * Splits a listen argument into host and port, and tells by spelling alone, without a name lookup,
 * whether a host is loopback. Both check digits and length before std::stoi, which therefore
 * cannot throw.
 */
#include "cdu/web/web_address.h"

#include <algorithm>

namespace cdu {

namespace {

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool parseWebAddress(std::string_view text, WebAddress& out) {
    // The last colon splits: "::1:80" gives host "::1", which the character check below refuses.
    std::size_t colon = text.rfind(':');
    std::string_view host = colon == std::string_view::npos ? "127.0.0.1" : text.substr(0, colon);
    std::string_view port = colon == std::string_view::npos ? text : text.substr(colon + 1);
    if (host.empty() || host.size() > 253 || !isDigits(port) || port.size() > 5) {
        return false;
    }
    bool hostChars = std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-';
    });
    int number = std::stoi(std::string(port));
    if (!hostChars || host.front() == '-' || number > 65535) {
        return false;
    }
    // Written only once every check has passed, so a refused text leaves `out` as it was.
    out.host = std::string(host);
    out.port = static_cast<uint16_t>(number);
    return true;
}

bool isLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") {
        return true;
    }
    // 127.a.b.c, each part a number up to 255.
    if (host.substr(0, 4) != "127.") {
        return false;
    }
    int parts = 0;
    std::size_t start = 0;
    // With `<=` a trailing dot yields an empty last part: "127.0.0.1." reaches start 10, its size,
    // and is refused.
    while (start <= host.size()) {
        std::size_t dot = host.find('.', start);
        std::string_view part =
            host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (!isDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) {
            return false;
        }
        ++parts;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    // Short forms fail here: "127.1" has two parts.
    return parts == 4;
}

}  // namespace cdu
