/*
 * Asks Windows for this machine's IPv4 addresses and its host name. ownIpv4Addresses goes through
 * the adapters that are up and puts the addresses of loopback adapters last; ownHostName gives the
 * DNS host name in lower case. Both return an empty result when the system call fails.
 */
#include "platform/addresses.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which it needs.
#include <iphlpapi.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace platform {

std::vector<std::string> ownIpv4Addresses() {
    std::vector<std::string> own;
    std::vector<std::string> loopback;
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the calls: a few tries with the size asked for.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        // size goes in as the length of the buffer and comes back as the length needed when that
        // was too small, so the next try resizes to the newest answer.
        result = GetAdaptersAddresses(
            AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) {
        return own;
    }
    for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); a != nullptr;
         a = a->Next) {
        if (a->OperStatus != IfOperStatusUp) {
            continue;
        }
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const sockaddr* address = u->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) {
                continue;
            }
            char text[INET_ADDRSTRLEN] = {};
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
            if (inet_ntop(AF_INET, const_cast<in_addr*>(&v4->sin_addr), text, sizeof text) ==
                nullptr) {
                continue;
            }
            auto& into = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK ? loopback : own;
            // Each of the two lists takes an address once, even if several adapters report it.
            if (std::find(into.begin(), into.end(), text) == into.end()) {
                into.emplace_back(text);
            }
        }
    }
    own.insert(own.end(), loopback.begin(), loopback.end());
    return own;
}

std::string ownHostName() {
    char name[256] = {};
    // One byte is held back for the terminator. On success size becomes the length of the name
    // without it.
    DWORD size = sizeof name - 1;
    if (!GetComputerNameExA(ComputerNameDnsHostname, name, &size)) {
        return {};
    }
    std::string host(name, size);
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

}  // namespace platform
