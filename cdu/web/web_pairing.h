// The pairing key that admits a browser to a web CDU listening beyond loopback: made from the
// system's secure random source, given once in the address a browser opens, then kept by the
// browser as a cookie.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cdu {

// The cookie that carries the key.
constexpr std::string_view kPairCookie = "tavisk_pair";

// 128 random bits as 32 lower-case hex digits, or nothing when the system gives no randomness.
std::optional<std::string> makePairKey();

// Equal texts, in a time that depends on their lengths only, not on where they differ.
bool sameKey(std::string_view a, std::string_view b);

// The value of a cookie in a Cookie header ("a=1; tavisk_pair=KEY"), or nothing.
std::optional<std::string_view> cookieValue(std::string_view header, std::string_view name);

// The value of a parameter in a query ("pair=KEY&x=1"), undecoded, or nothing.
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name);

}  // namespace cdu
