// Where the web CDU listens, as given on the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cdu {

struct WebAddress {
    std::string host = "127.0.0.1";
    uint16_t port = 0;
};

// "[ADDR:]PORT": an IPv4 address or a host name, then a port 0-65535 (0 picks a free one).
// Without an address it is 127.0.0.1.
bool parseWebAddress(std::string_view text, WebAddress& out);

// 127.0.0.0/8, "localhost" and "::1" (also as "[::1]"): only this computer reaches them.
bool isLoopbackHost(std::string_view host);

}  // namespace cdu
