// tavisk-cdu's web CDU as the program starts it: a pairing key once it listens beyond loopback,
// the machine's own addresses as hosts, and one printed address per address of the machine.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cdu/web/web_server.h"

namespace cdu {

struct WebStart {
    WebOptions options;
    // What a browser opens: with the pairing key beyond loopback.
    std::vector<std::string> addresses;
};

// The options and the addresses to print for a server that listens on `host` at `port`, with
// the machine's own IPv4 addresses `own` and the pairing key (empty on loopback).
WebStart webStart(const std::string& host, uint16_t port, const std::vector<std::string>& own,
                  const std::string& pairKey);

// Starts the server on `address` and prints where to open it on standard error; null with the
// reason printed when it cannot. `firstAddress` is the first printed address.
std::unique_ptr<WebServer> startWebCdu(const WebAddress& address, std::optional<Look> look,
                                       WebServer::KeySink sink, std::string& firstAddress);

}  // namespace cdu
