/*
 * Gathers the machine's IPv4 addresses as dotted text and its short host name, asking the system
 * anew at each call. A failed query gives an empty list or an empty name instead of an error.
 */
#include "platform/addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace platform {

std::vector<std::string> ownIpv4Addresses() {
    std::vector<std::string> own;
    std::vector<std::string> loopback;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return own;
    }
    for (ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) {
            continue;
        }
        auto& into = (i->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : own;
        // An address that several interfaces carry is listed once.
        if (std::find(into.begin(), into.end(), text) == into.end()) {
            into.emplace_back(text);
        }
    }
    freeifaddrs(list);
    // Loopback goes last, so the first entry is a network address whenever there is one.
    own.insert(own.end(), loopback.begin(), loopback.end());
    return own;
}

std::string ownHostName() {
    // Zeroed and one byte larger than the size passed on, so a name cut without a terminator still
    // ends.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    std::string host(name);
    // The name alone: a domain the system appends is not what the network's names resolve.
    host = host.substr(0, host.find('.'));
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

}  // namespace platform
