// Pairing: what admits a browser to a web CDU that listens beyond loopback. The lasting key is
// kept by the browser as a cookie named for the port; a browser gets it by opening a pairing
// address, which carries a single-use code instead of the key, so that the address in its
// history (or a photo of the screen) pairs no other browser.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cdu {

// The cookie that carries the key: named for the port, because cookies are not bound to one,
// and another service of the same computer must not be able to stand in for it.
std::string pairCookieName(uint16_t port);

// 128 random bits as 32 lower-case hex digits, or nothing when the system gives no randomness.
std::optional<std::string> makePairKey();

// Whether a text is a key as makePairKey makes them.
bool isPairKey(std::string_view text);

// Equal texts, in a time that depends on their lengths only, not on where they differ.
bool sameKey(std::string_view a, std::string_view b);

// The value of the first cookie of that name in a Cookie header ("a=1; tavisk_pair=KEY"), or
// nothing.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

// Every value of cookies of that name, in the order sent (a browser may send several: one per
// path or domain they were set for).
std::vector<std::string_view> cookieValues(std::string_view header, std::string_view name);

// The value of a parameter in a query ("pair=CODE&x=1"), undecoded, or nothing.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name);

// Where a request stands with pairing.
enum class Pairing {
    Local,     // it came over this computer's loopback: no key needed
    Paired,    // one of its pairing cookies holds the key
    Unpaired,  // it has no pairing cookie
    Stale,     // it has pairing cookies, none with the key (tavisk-cdu has a new one)
};

// `cookieHeaders` are the values of every Cookie header of the request.
Pairing pairingOf(bool loopbackPeer, const std::vector<std::string_view>& cookieHeaders,
                  std::string_view cookieName, std::string_view key);

const char* pairingName(Pairing pairing);

// The single-use codes of the pairing addresses. The one the console shows lasts until it is
// used; the pairing page makes a new one at every load, which lasts kPageCodeLife, and only the
// newest kMaxPageCodes of those stay.
class PairingCodes {
  public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Console, Page };

    static constexpr std::chrono::minutes kPageCodeLife{15};
    static constexpr std::size_t kMaxPageCodes = 16;

    // A new code of 64 random bits as 16 hex digits; a new console code ends the one before.
    // Nothing when the system gives no randomness.
    std::optional<std::string> make(Kind kind, Clock::time_point now);
    // Uses a code up: its kind when it was live, nothing when it is used, ended or unknown.
    std::optional<Kind> use(std::string_view code, Clock::time_point now);
    // Whether a code would still pair.
    bool live(std::string_view code, Clock::time_point now) const;
    // Ends every code (the tablets are forgotten).
    void clear();

  private:
    struct Code {
        std::string text;
        Kind kind;
        Clock::time_point made;
    };
    bool alive(const Code& code, Clock::time_point now) const;

    std::vector<Code> codes;
};

}  // namespace cdu
