#include "cdu/web/web_pairing.h"

#include <cstdint>

#include "platform/secure_random.h"

namespace cdu {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The value of `name` among `separator`-separated name=value pairs.
std::optional<std::string_view> pairValue(std::string_view list, char separator,
                                          std::string_view name) {
    while (!list.empty()) {
        std::size_t end = list.find(separator);
        std::string_view item = trimmed(list.substr(0, end));
        std::size_t equals = item.find('=');
        if (equals != std::string_view::npos && trimmed(item.substr(0, equals)) == name) {
            return trimmed(item.substr(equals + 1));
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> makePairKey() {
    unsigned char bytes[16];
    if (!platform::secureRandom(bytes, sizeof bytes)) {
        return std::nullopt;
    }
    static const char digits[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        key += digits[b >> 4];
        key += digits[b & 15];
    }
    return key;
}

bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Every byte is looked at, whatever differs: the time tells nothing of the key.
    volatile uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference = difference | static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name) {
    return pairValue(header, ';', name);
}

std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    return pairValue(query, '&', name);
}

}  // namespace cdu
