// The machine's own network addresses: getifaddrs on POSIX, GetAdaptersAddresses on Windows.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Every IPv4 address of the machine's interfaces that are up, dotted, loopback ones last.
std::vector<std::string> ownIpv4Addresses();

// The machine's own host name as the network knows it, lower case ("flightpc"), without a
// domain; empty when there is none.
std::string ownHostName();

}  // namespace platform
