// The machine's own network addresses: getifaddrs on POSIX, GetAdaptersAddresses on Windows.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Every IPv4 address of the machine's interfaces that are up, dotted, loopback ones last.
std::vector<std::string> ownIpv4Addresses();

}  // namespace platform
