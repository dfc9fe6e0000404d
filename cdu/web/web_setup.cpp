/*
 * Turns a listen address into a running web server and tells the console how to reach it. Beyond
 * loopback the stored pairing key is loaded first, since without one nothing starts; the options
 * then carry the accepted host names and the callbacks that replace the key and announce pairing
 * addresses. Those callbacks outlive the start and may run on the server's thread, so the console
 * state they share is reference-counted and guarded by a mutex. Announcements made before the
 * start is finished are held back, then printed below the lines that say where the server is.
 */
#include "cdu/web/web_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>

#include "cdu/web/pairing_key.h"
#include "platform/addresses.h"

namespace cdu {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lowered(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void say(const std::string& text) {
    // A console that has gone away must not stop the server: the result is not needed.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

WebOptions webOptions(const std::string& host, const std::vector<std::string>& own,
                      const std::string& hostName, const std::string& pairKey) {
    WebOptions options;
    options.pairKey = pairKey;
    // The lists stay empty on loopback: State::allowedHost accepts loopback names without
    // consulting them.
    if (isLoopbackHost(host)) {
        return options;
    }
    // Bound to every address: each of the machine's may be the one a tablet reaches.
    std::vector<std::string> hosts = host == "0.0.0.0" ? own : std::vector<std::string>{host};
    for (const std::string& h : hosts) {
        // Lower case, because allowedHost compares with a lowered Host header. Loopback addresses
        // may be named as hosts but give no pairing address, as another device cannot reach them:
        // two own addresses, one of them loopback, make two ownHosts and one pairHosts entry.
        options.ownHosts.push_back(lowered(h));
        if (!isLoopbackHost(h)) {
            options.pairHosts.push_back(h);
        }
    }
    // The computer's own name, as a pilot types it, and as the local network's name service
    // (mDNS) resolves it.
    if (!hostName.empty()) {
        options.ownHosts.push_back(lowered(hostName));
        options.ownHosts.push_back(lowered(hostName) + ".local");
    }
    return options;
}

std::unique_ptr<WebServer> startWebCdu(const WebAddress& address, std::optional<Look> look,
                                       WebServer::KeySink sink, std::string& webAddress,
                                       std::string& firstPage, PairingLines pairingLines) {
    const bool network = !isLoopbackHost(address.host);
    std::string key;
    const std::string keyPath = pairingKeyPath();
    if (network) {
        StoredKey stored = loadPairingKey(keyPath);
        // A message does not mean failure: it may come with a usable key, and only an empty key
        // ends the start.
        if (!stored.message.empty()) {
            say(stored.message);
        }
        if (stored.key.empty()) {
            return nullptr;
        }
        key = stored.key;
    }
    WebOptions options =
        webOptions(address.host, platform::ownIpv4Addresses(), platform::ownHostName(), key);
    // A function rather than a list, so that the addresses can be taken anew while the server
    // runs; a single bound host has nothing to follow.
    if (address.host == "0.0.0.0") {
        options.ownAddresses = [] { return platform::ownIpv4Addresses(); };
    }
    options.forgetTablets = [keyPath] {
        StoredKey stored = replacePairingKey(keyPath);
        // Without a settings folder no key outlives the program: the forgetting lasts.
        const bool lasting = stored.kept || keyPath.empty();
        // The message is cut after its 12-character prefix to continue this sentence, so a key
        // that was not kept must come with a message that begins with that prefix; substr throws
        // on a shorter one.
        if (!stored.key.empty() && !lasting) {
            say("tavisk-cdu: every paired tablet is forgotten until tavisk-cdu ends: " +
                stored.message.substr(std::string("tavisk-cdu: ").size()) +
                ", so after a restart the tablets paired before it are paired again");
        } else if (!stored.message.empty()) {
            say(stored.message);
        }
        return NewPairKey{stored.key, lasting};
    };
    // The first addresses come while the server starts: they are printed after the lines
    // that say where it serves.
    // The terminal's screen keeps the pairing page's line and the addresses of the moment.
    struct Console {
        std::mutex m;
        bool started = false;
        int shown = 0;
        std::vector<std::string> held;
        std::string page;
        std::vector<std::string> current;
        std::vector<std::string> hosts;
        PairingLines lines;
        // Call with m held. It passes the complete present set, not just what is new, and the
        // callback must not lead back into announce, which would lock m again.
        void tell() {
            if (!lines) {
                return;
            }
            std::vector<std::string> all;
            if (!page.empty()) {
                all.push_back(page);
            }
            all.insert(all.end(), current.begin(), current.end());
            lines(all);
        }
    };
    auto console = std::make_shared<Console>();
    console->lines = std::move(pairingLines);
    options.announce = [console](const std::vector<std::string>& addresses) {
        std::lock_guard<std::mutex> lock(console->m);
        std::vector<std::string> lines;
        // Where the addresses lead, without their codes: another set means the computer's
        // addresses changed, not that a code was used.
        std::vector<std::string> hosts;
        for (const std::string& url : addresses) {
            // "host:8080/?pair=CODE" leaves "host:8080"; a URL without the marker stays whole.
            hosts.push_back(url.substr(0, url.find("/?pair=")));
        }
        // The first announcement needs no explanation. Later ones compare in order, so the same
        // hosts in another order also count as changed.
        if (console->shown++ > 0) {
            lines.push_back(hosts != console->hosts
                                ? "tavisk-cdu: this computer's network addresses changed; the "
                                  "next browser pairs with:"
                                : "tavisk-cdu: that pairing address is used up or forgotten; the "
                                  "next browser pairs with:");
        }
        console->hosts = std::move(hosts);
        // Replaced, not added to: the screen shows only the newest addresses, without the
        // explaining line above.
        console->current.clear();
        for (const std::string& url : addresses) {
            lines.push_back("tavisk-cdu: pairing address (pairs one browser) " + url);
            console->current.push_back(lines.back());
        }
        for (std::string& line : lines) {
            if (console->started) {
                say(line);
            } else {
                console->held.push_back(std::move(line));
            }
        }
        if (console->started) {
            console->tell();
        }
    };
    auto server = std::make_unique<WebServer>(look, std::move(sink), std::move(options));
    std::string error;
    // On failure the held lines are dropped unprinted with the console.
    if (!server->start(address, error)) {
        say("tavisk-cdu: " + error);
        return nullptr;
    }
    const std::string port = std::to_string(server->port());
    // The wildcard is no address to browse to, but it includes loopback, which this computer's
    // browser can open.
    const std::string host = address.host == "0.0.0.0" ? "127.0.0.1" : address.host;
    webAddress = "http://" + host + ":" + port + "/";
    say("tavisk-cdu: web CDU on " + webAddress);
    firstPage = webAddress;
    std::string pageLine;
    if (network && address.host == "0.0.0.0") {
        firstPage = "http://127.0.0.1:" + port + "/pair";
        pageLine = "tavisk-cdu: pairing page " + firstPage +
                   " : open it in this computer's browser and scan a code with the tablet; "
                   "each tablet pairs once";
    } else if (network) {
        pageLine =
            "tavisk-cdu: open a pairing address below once in each browser that is to press "
            "the keys; it pairs that browser";
    }
    if (!pageLine.empty()) {
        say(pageLine);
    }
    // Held to the end, so that no announcement slips in between printing the held lines and
    // setting started; it would be lost in held or printed out of order.
    std::lock_guard<std::mutex> lock(console->m);
    for (const std::string& line : console->held) {
        say(line);
    }
    console->started = true;
    if (network) {
        console->page = pageLine;
        // Announcements before this point skipped tell(), so this is the first call of the
        // callback, made on the starting thread.
        console->tell();
    }
    return server;
}

}  // namespace cdu
