// tavisk-cdu's web CDU as the program starts it: beyond loopback the lasting pairing key from
// the settings folder, the machine's own addresses and names as hosts, the pairing page for
// this computer's browser and one pairing address per network address on the console.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cdu/web/web_server.h"

namespace cdu {

// The options of a server that listens on `host`, with the machine's own IPv4 addresses `own`
// (loopback ones among them), its host name (may be empty) and the pairing key (empty on
// loopback).
WebOptions webOptions(const std::string& host, const std::vector<std::string>& own,
                      const std::string& hostName, const std::string& pairKey);

// The lines that say how a tablet pairs (the pairing page, each pairing address), each time
// they change; called from the server's thread.
using PairingLines = std::function<void(const std::vector<std::string>&)>;

// Starts the server on `address` and prints where to open it on standard error; null with the
// reason printed when it cannot. `webAddress` is where this computer's browser opens the CDU,
// `firstPage` what it opens first: the pairing page where tablets pair, else the CDU. Beyond
// loopback `pairingLines` (may be empty) gets the pairing lines as they are printed.
std::unique_ptr<WebServer> startWebCdu(const WebAddress& address, std::optional<Look> look,
                                       WebServer::KeySink sink, std::string& webAddress,
                                       std::string& firstPage, PairingLines pairingLines = {});

}  // namespace cdu
