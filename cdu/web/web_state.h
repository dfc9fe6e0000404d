// What the files of the web server share: its state, the limits every connection has and the
// helpers of their answers. Not for use beyond cdu/web.
#pragma once

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "cdu/look_choice.h"
#include "cdu/web/web_pairing.h"
#include "cdu/web/web_server.h"

namespace cdu {

namespace asio = boost::asio;

using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

// The longest key word is "AIRPORT"; anything much longer is no key.
constexpr std::size_t kMaxKeyBody = 64;
// Far more than any browser sends, far less than a flood.
constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;
constexpr std::size_t kMaxHeaderLines = 100;
// After an error answer, what the client still sends is read and dropped for a while: a close
// with unread bytes would reset the connection and lose the answer. A slow client (one on a
// loaded or emulated machine) may take seconds to notice the answer and stop sending.
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
constexpr auto kLinger = std::chrono::seconds(5);

inline const char* lookName(std::optional<Look> look) {
    return !look ? "" : *look == Look::Airbus ? "airbus" : "boeing";
}

// The host of a Host header: "name:port" or "[v6]:port" without the port.
inline std::string_view hostOf(std::string_view header) {
    if (!header.empty() && header[0] == '[') {
        std::size_t close = header.find(']');
        return close == std::string_view::npos ? header : header.substr(0, close + 1);
    }
    std::size_t colon = header.rfind(':');
    return colon == std::string_view::npos ? header : header.substr(0, colon);
}

inline std::string lowered(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

const char* const kSecurityHeaders =
    "X-Content-Type-Options: nosniff\r\n"
    "X-Frame-Options: DENY\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'self'; img-src 'self' data:; manifest-src 'self'; "
    "media-src 'self' data:; frame-ancestors 'none'; form-action 'none'\r\n";

class WebSession;

struct WebServer::State {
    State(std::optional<Look> l, KeySink s, WebOptions o)
        : sink(std::move(s)), options(std::move(o)), pairHosts(options.pairHosts), looks(l) {
        lookChanged();
    }

    const KeySink sink;
    const WebOptions options;
    // The machine's addresses as last taken (server thread): those the pairing addresses name,
    // and every one a Host header may name besides options.ownHosts.
    std::vector<std::string> pairHosts;
    std::vector<std::string> addresses;
    std::chrono::steady_clock::time_point addressesTaken{};
    std::string page;  // the CDU page, its look left empty
    uint16_t port = 0;
    bool loopbackOnly = true;

    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer heartbeat{io};
    asio::steady_timer addressTimer{io};
    asio::steady_timer stopTimer{io};
    std::thread thread;

    // Shared with the gauge's side, under the mutex.
    std::mutex m;
    std::shared_ptr<const std::string> pageEvent;  // the current page as an event, or null
    uint64_t pageVersion = 0;                      // counts the pages shown
    bool gauge = false;
    bool gaugeSilent = false;  // connected, but it answers no page request
    bool flushPosted = false;
    LookChoice looks;
    bool hadGauge = false;   // a gauge has connected since the start
    bool gaugeLate = false;  // and none came within the wait after the start
    std::shared_ptr<const std::string> lookEvent;
    uint64_t lookVersion = 0;

    // The server thread's own.
    std::set<WebSession*> sessions;
    std::set<WebSession*> streams;
    std::size_t refusing = 0;
    bool stopping = false;
    // Pairing: the key that a browser's cookie must hold, the cookie's name and the codes of
    // the pairing addresses.
    std::string key;
    std::string cookieName;
    PairingCodes codes;
    // Connections of the network without a valid key, by address and all together; those of
    // loopback; those of the network of every kind, by address and all together.
    std::map<std::string, std::size_t> unkeyedFrom;
    std::size_t unkeyed = 0;
    std::size_t local = 0;
    std::map<std::string, std::size_t> fromAddress;
    std::size_t network = 0;
    // Addresses where a browser showed the key, and when it last did.
    std::map<std::string, std::chrono::steady_clock::time_point> pairedAddresses;

    struct Snapshot {
        std::shared_ptr<const std::string> pageEvent;
        uint64_t pageVersion = 0;
        bool gauge = false;
        bool gaugeSilent = false;
        std::shared_ptr<const std::string> lookEvent;
        uint64_t lookVersion = 0;
    };
    Snapshot snapshot() {
        std::lock_guard<std::mutex> lock(m);
        return {pageEvent, pageVersion, gauge, gaugeSilent, lookEvent, lookVersion};
    }

    // The look event, made anew under the mutex when what it says changed: the look of the
    // keys ("" until a gauge has told it), the gauge's look ("" until its first page), whether
    // the look was forced, whether any gauge has come yet, a mismatch in words, and whether the
    // wait for the first gauge is over (the simulator may fly an aircraft whose gauge does not
    // look for a tavisk-cdu started again).
    void lookChanged() {
        std::string text = looks.mismatchText();
        lookEvent = std::make_shared<const std::string>(
            std::string("event: look\ndata: {\"keys\":\"") + lookName(looks.keys()) +
            "\",\"gauge\":\"" + lookName(looks.gauge()) +
            "\",\"forced\":" + (looks.forced() ? "true" : "false") +
            ",\"hadGauge\":" + (hadGauge ? "true" : "false") + ",\"mismatch\":\"" + text +
            "\",\"gaugeLate\":" + (gaugeLate && !hadGauge ? "true" : "false") + "}\n\n");
        ++lookVersion;
    }

    // The CDU page with the look of the keys filled in, so that a browser draws them at once.
    std::string pageWithLook() {
        std::string out = page;
        const std::string empty = "data-look=\"\"";
        std::size_t at = out.find(empty);
        if (at != std::string::npos) {
            std::lock_guard<std::mutex> lock(m);
            out.replace(at, empty.size(),
                        std::string("data-look=\"") + lookName(looks.keys()) + "\"");
        }
        return out;
    }

    // A new connection: refused, or this computer's, a stranger's, or of a paired browser's
    // address.
    enum class Admission { Refused, Local, Stranger, Paired };
    void accept(const std::shared_ptr<State>& self);
    Admission admit(const std::string& peer, bool loopbackPeer);
    bool displaceStranger(std::size_t held);
    void refuse(tcp::socket socket);
    void unkeyedEnded(const std::string& peer);
    void networkEnded(const std::string& peer);
    void pairedFrom(const std::string& peer);
    std::vector<std::string> pairingAddresses(const std::string& code) const;
    void announce();
    void takeAddresses();
    void watchAddresses(const std::shared_ptr<State>& self);
    void arrivedAt(const asio::ip::address& local);
    // What forgetting came to: whether the old key pairs nothing now, and whether that lasts
    // past the server's end (the new key is kept).
    struct Forgetting {
        bool done = false;
        bool lasting = false;
    };
    Forgetting forget();
    std::string pairState(std::string_view code);
    void flush();
    void beat(const std::shared_ptr<State>& self);
    void stopAll();
    void sessionEnded(WebSession* session);
    void postFlush(const std::shared_ptr<State>& self);

    // The host a Host header names, as compared: lower case, without the port or a final dot
    // ("flightpc.local." names the same computer).
    static std::string hostName(std::string_view hostHeader) {
        std::string host = lowered(hostOf(hostHeader));
        if (!host.empty() && host.back() == '.') {
            host.pop_back();
        }
        return host;
    }

    // Loopback only: a page of another site that a name of its own leads to this computer (DNS
    // rebinding) names that host. Beyond loopback the machine's own addresses are named too.
    // From any address: a page of another origin may not press keys or read the screen.
    bool allowedHost(std::string_view hostHeader) const {
        std::string host = hostName(hostHeader);
        if (isLoopbackHost(host)) {
            return true;
        }
        return !loopbackOnly &&
               (std::find(options.ownHosts.begin(), options.ownHosts.end(), host) !=
                    options.ownHosts.end() ||
                std::find(addresses.begin(), addresses.end(), host) != addresses.end());
    }
};

}  // namespace cdu
