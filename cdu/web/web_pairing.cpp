#include "cdu/web/web_pairing.h"

#include <algorithm>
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

// The values of `name` among `separator`-separated name=value pairs, the first `limit` of them.
std::vector<std::string_view> pairValues(std::string_view list, char separator,
                                         std::string_view name, std::size_t limit) {
    std::vector<std::string_view> values;
    while (!list.empty() && values.size() < limit) {
        std::size_t end = list.find(separator);
        std::string_view item = trimmed(list.substr(0, end));
        std::size_t equals = item.find('=');
        if (equals != std::string_view::npos && trimmed(item.substr(0, equals)) == name) {
            values.push_back(trimmed(item.substr(equals + 1)));
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
    return values;
}

std::optional<std::string> randomHex(std::size_t bytes) {
    unsigned char random[32];
    if (bytes > sizeof random || !platform::secureRandom(random, bytes)) {
        return std::nullopt;
    }
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < bytes; ++i) {
        text += digits[random[i] >> 4];
        text += digits[random[i] & 15];
    }
    return text;
}

// Cookies of one name that a request may carry before the rest are not looked at.
constexpr std::size_t kMaxCookieValues = 16;

}  // namespace

std::string pairCookieName(uint16_t port) {
    return "tavisk_pair_" + std::to_string(port);
}

std::optional<std::string> makePairKey() {
    return randomHex(16);
}

bool isPairKey(std::string_view text) {
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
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
    std::vector<std::string_view> values = pairValues(header, ';', name, 1);
    return values.empty() ? std::nullopt : std::optional<std::string_view>(values.front());
}

std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name) {
    return pairValues(header, ';', name, kMaxCookieValues);
}

std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    std::vector<std::string_view> values = pairValues(query, '&', name, 1);
    return values.empty() ? std::nullopt : std::optional<std::string_view>(values.front());
}

Pairing pairingOf(bool loopbackPeer, const std::vector<std::string_view>& cookieHeaders,
                  std::string_view cookieName, std::string_view key) {
    if (loopbackPeer) {
        return Pairing::Local;
    }
    bool any = false;
    std::size_t looked = 0;
    for (std::string_view header : cookieHeaders) {
        for (std::string_view value : cookieValues(header, cookieName)) {
            any = true;
            // Any of them: a cookie of a longer path that another service set comes first.
            if (!key.empty() && sameKey(value, key)) {
                return Pairing::Paired;
            }
            if (++looked >= kMaxCookieValues) {
                return Pairing::Stale;
            }
        }
    }
    return any ? Pairing::Stale : Pairing::Unpaired;
}

const char* pairingName(Pairing pairing) {
    switch (pairing) {
        case Pairing::Local:
            return "local";
        case Pairing::Paired:
            return "paired";
        case Pairing::Unpaired:
            return "unpaired";
        case Pairing::Stale:
            return "stale";
    }
    return "unpaired";
}

std::optional<std::string> PairingCodes::make(Kind kind, Clock::time_point now) {
    std::optional<std::string> text = randomHex(8);
    if (!text) {
        return std::nullopt;
    }
    // Only codes that could still pair are kept; of the page's, the newest few.
    codes.erase(std::remove_if(codes.begin(), codes.end(),
                               [&](const Code& c) {
                                   return !alive(c, now) ||
                                          (kind == Kind::Console && c.kind == Kind::Console);
                               }),
                codes.end());
    if (kind == Kind::Page) {
        auto pages = std::count_if(codes.begin(), codes.end(),
                                   [](const Code& c) { return c.kind == Kind::Page; });
        if (static_cast<std::size_t>(pages) >= kMaxPageCodes) {
            codes.erase(std::find_if(codes.begin(), codes.end(),
                                     [](const Code& c) { return c.kind == Kind::Page; }));
        }
    }
    codes.push_back({*text, kind, now});
    return text;
}

std::optional<PairingCodes::Kind> PairingCodes::use(std::string_view code, Clock::time_point now) {
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        if (sameKey(it->text, code)) {
            const bool wasAlive = alive(*it, now);
            const Kind kind = it->kind;
            codes.erase(it);
            return wasAlive ? std::optional<Kind>(kind) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool PairingCodes::live(std::string_view code, Clock::time_point now) const {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const Code& c) { return sameKey(c.text, code) && alive(c, now); });
}

void PairingCodes::clear() {
    codes.clear();
}

bool PairingCodes::alive(const Code& code, Clock::time_point now) const {
    return code.kind == Kind::Console || now - code.made < kPageCodeLife;
}

}  // namespace cdu
