#include "cdu/web/web_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "cdu/web/web_pairing.h"
#include "platform/addresses.h"

namespace cdu {

namespace {

std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

WebStart webStart(const std::string& host, uint16_t port, const std::vector<std::string>& own,
                  const std::string& pairKey) {
    WebStart start;
    start.options.pairKey = pairKey;
    // Built by appending: gcc 12 sees a false overlap in a chain of string sums.
    std::string suffix = ":";
    suffix += std::to_string(port);
    suffix += '/';
    if (!pairKey.empty()) {
        suffix += "?pair=";
        suffix += pairKey;
    }
    if (isLoopbackHost(host)) {
        start.addresses.push_back("http://" + host + suffix);
        return start;
    }
    // Bound to every address: each of the machine's may be the one a tablet reaches.
    std::vector<std::string> hosts = host == "0.0.0.0" ? own : std::vector<std::string>{host};
    for (const std::string& h : hosts) {
        start.options.ownHosts.push_back(lowered(h));
        start.addresses.push_back("http://" + h + suffix);
    }
    return start;
}

std::unique_ptr<WebServer> startWebCdu(const WebAddress& address, std::optional<Look> look,
                                       WebServer::KeySink sink, std::string& firstAddress) {
    std::string key;
    if (!isLoopbackHost(address.host)) {
        std::optional<std::string> made = makePairKey();
        if (!made) {
            std::fprintf(stderr, "tavisk-cdu: no secure random source for the pairing key\n");
            return nullptr;
        }
        key = *made;
    }
    // The port is known once bound: the options take the hosts, the addresses the port.
    const std::vector<std::string> own = platform::ownIpv4Addresses();
    WebStart start = webStart(address.host, address.port, own, key);
    auto server = std::make_unique<WebServer>(look, std::move(sink), start.options);
    std::string error;
    if (!server->start(address, error)) {
        std::fprintf(stderr, "tavisk-cdu: %s\n", error.c_str());
        return nullptr;
    }
    start = webStart(address.host, server->port(), own, key);
    for (const std::string& url : start.addresses) {
        std::fprintf(stderr, "tavisk-cdu: web CDU on %s\n", url.c_str());
    }
    if (!key.empty()) {
        std::fprintf(stderr,
                     "tavisk-cdu: the web CDU listens on %s: open an address above once in each "
                     "browser that is to press the keys; it pairs that browser\n",
                     address.host.c_str());
    }
    firstAddress = start.addresses.empty() ? std::string() : start.addresses.front();
    return server;
}

}  // namespace cdu
