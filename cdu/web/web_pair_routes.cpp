#include "cdu/web/web_assets.h"
#include "cdu/web/web_pairing.h"
#include "cdu/web/web_session.h"

namespace cdu {

std::string WebSession::pairCookie() const {
    // A year: the pairing lasts as the key does, not as the browser's session.
    return "Set-Cookie: " + state.cookieName + "=" + state.key +
           "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict\r\n";
}

// The pairing address: a live code gives the key as a cookie and leads on to the plain
// page, so the code leaves the address bar; once used, it pairs no other browser.
void WebSession::pair(std::string_view code, Pairing pairing, bool keepAlive) {
    if (state.key.empty()) {
        notice(404, "No pairing here",
               {"This tavisk-cdu serves this computer alone, so it pairs no tablet.",
                "Start tavisk-cdu for the home network (see its README), then open its pairing "
                "page on the computer for a pairing address."},
               keepAlive);
        return;
    }
    if (pairing != Pairing::Paired) {
        std::optional<PairingCodes::Kind> used =
            state.codes.use(code, std::chrono::steady_clock::now());
        if (!used) {
            notice(403, "This pairing address has been used",
                   {"Each pairing address pairs one browser, once, and for a few minutes: this "
                    "one has been used already or is no longer valid.",
                    "Open the pairing page of tavisk-cdu on the computer that runs it: it shows "
                    "a new pairing address. Scan or type that one on this tablet."},
                   keepAlive);
            return;
        }
        uncount();
        state.pairedFrom(peer);
        if (*used == PairingCodes::Kind::Console) {
            state.announce();
        }
    }
    std::string text =
        "HTTP/1.1 303 See Other\r\nLocation: /\r\nContent-Length: 0\r\n"
        "Cache-Control: no-store\r\n" +
        pairCookie() + kSecurityHeaders + (keepAlive ? "" : "Connection: close\r\n") + "\r\n";
    send(std::move(text), keepAlive);
}

// The pairing page, its files, data and actions: this computer's own browser only, and by a
// loopback name only. The computer's own name and name.local are for tablets: a neighbour that
// answers for name.local (mDNS has no authentication) first with its own address, then with
// 127.0.0.1, would have a page in this computer's browser reach these same-origin and make codes.
bool WebSession::pairingPageAllowed(std::string_view host, bool forPerson, bool keepAlive) {
    const std::string local = "http://127.0.0.1:" + std::to_string(state.port) + "/pair";
    if (!loopbackPeer) {
        if (forPerson) {
            notice(403, "The pairing page is on the computer",
                   {"The pairing page opens only on the computer that runs tavisk-cdu, so that "
                    "no tablet can pair itself or another.",
                    "On that computer, open " + local +
                        " in its browser: it shows a pairing address and its QR code. Scan "
                        "the code or type the address on this tablet."},
                   keepAlive);
        } else {
            answer(403, "the pairing page opens only on the computer that runs tavisk-cdu\n",
                   keepAlive);
        }
        return false;
    }
    if (!isLoopbackHost(WebServer::State::hostName(host))) {
        const std::string text =
            "the pairing page opens only by this computer's loopback address: " + local;
        if (forPerson) {
            notice(403, "Open the pairing page by its loopback address",
                   {text + ".", "Other names of this computer are for the tablets."}, keepAlive);
        } else {
            answer(403, (text + "\n").c_str(), keepAlive);
        }
        return false;
    }
    return true;
}

// The pairing page's data and actions.
void WebSession::pairPage(const http::request<http::string_body>& req, std::string_view path,
                          std::string_view query, std::string_view host, bool keepAlive) {
    if (!pairingPageAllowed(host, false, keepAlive)) {
        return;
    }
    const bool isGet = req.method() == http::verb::get || req.method() == http::verb::head;
    const bool isPost = req.method() == http::verb::post;
    if (path == "/pair/state" && isGet) {
        json(state.pairState(queryValue(query, "code").value_or("")), keepAlive);
    } else if (path == "/pair/code" && isPost) {
        std::string out = "{\"code\":\"\",\"addresses\":[]}";
        if (!state.key.empty()) {
            std::optional<std::string> code =
                state.codes.make(PairingCodes::Kind::Page, std::chrono::steady_clock::now());
            if (code) {
                out = "{\"code\":\"" + *code + "\",\"addresses\":[";
                bool first = true;
                for (const std::string& address : state.pairingAddresses(*code)) {
                    out += (first ? "\"" : ",\"") + address + "\"";
                    first = false;
                }
                out += "]}";
            }
        }
        json(out, keepAlive);
    } else if (path == "/pair/forget" && isPost) {
        // The page's own button sends its origin (one of another site is refused before this);
        // a request without one (a form of another site with a foreign Referer, or
        // Sec-Fetch-Site: cross-site) forgets nothing.
        if (req.find(http::field::origin) == req.end()) {
            answer(403, "forgetting the tablets needs the pairing page's own button\n", keepAlive);
            return;
        }
        const WebServer::State::Forgetting forgot = state.forget();
        const char* message =
            !forgot.done ? "Nothing is forgotten: tavisk-cdu could not make or keep a new pairing "
                           "key (its console says why)."
            : forgot.lasting
                ? "Every tablet is forgotten: pair each again with a new code."
                : "Every tablet is forgotten only until tavisk-cdu ends: the new pairing key "
                  "cannot be kept (its console says why), so after a restart the tablets paired "
                  "before are paired again.";
        json(std::string("{\"forgotten\":") + (forgot.done ? "true" : "false") + ",\"lasting\":" +
                 (forgot.lasting ? "true" : "false") + ",\"message\":\"" + message + "\"}",
             keepAlive);
    } else if (path == "/pair/state" || path == "/pair/code" || path == "/pair/forget") {
        answer(405, "method not allowed\n", keepAlive);
    } else {
        answer(404, "not found\n", keepAlive);
    }
}

std::vector<std::string> WebServer::State::pairingAddresses(const std::string& code) const {
    std::vector<std::string> out;
    for (const std::string& host : pairHosts) {
        std::string address = "http://";
        address += host;
        address += ':';
        address += std::to_string(port);
        address += "/?pair=";
        address += code;
        out.push_back(std::move(address));
    }
    return out;
}

// A new code for the console, and its addresses shown.
void WebServer::State::announce() {
    if (key.empty() || !options.announce) {
        return;
    }
    std::optional<std::string> code =
        codes.make(PairingCodes::Kind::Console, std::chrono::steady_clock::now());
    if (code) {
        options.announce(pairingAddresses(*code));
    }
}

// Every tablet forgotten: a new key, no code of before pairs, and every connection of the
// network (paired with the old key or not paired) ends now. Whether a restart keeps that is
// the key file's to say.
WebServer::State::Forgetting WebServer::State::forget() {
    NewPairKey fresh = options.forgetTablets ? options.forgetTablets() : NewPairKey{};
    if (fresh.key.empty()) {
        fresh = {makePairKey().value_or(std::string()), false};
    }
    if (key.empty()) {
        // Loopback alone: no browser holds a key; the one kept for the network was replaced.
        return {fresh.lasting, fresh.lasting};
    }
    if (fresh.key.empty()) {
        return {};  // no randomness for a new key: the old one still pairs
    }
    key = std::move(fresh.key);
    codes.clear();
    pairedAddresses.clear();
    std::vector<WebSession*> now(sessions.begin(), sessions.end());
    for (WebSession* s : now) {
        if (sessions.count(s) != 0 && !s->fromLoopback()) {
            s->dismiss();
        }
    }
    announce();
    return {true, fresh.lasting};
}

// What the pairing page shows besides its codes: the look, the gauge, the browsers connected
// now, and whether the code it shows still pairs.
std::string WebServer::State::pairState(std::string_view code) {
    Snapshot now = snapshot();
    std::optional<Look> look;  // empty until a gauge has told it, without --look
    {
        std::lock_guard<std::mutex> lock(m);
        look = looks.keys();
    }
    std::string out = std::string("{\"look\":\"") + lookName(look) +
                      "\",\"gauge\":" + (now.gauge ? "true" : "false") +
                      ",\"network\":" + (key.empty() ? "false" : "true") + ",\"codeLive\":" +
                      (codes.live(code, std::chrono::steady_clock::now()) ? "true" : "false") +
                      ",\"browsers\":[";
    bool first = true;
    for (WebSession* s : streams) {
        if (s->ended()) {
            continue;  // cut off, not yet gone
        }
        auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                         s->connectedSince().time_since_epoch())
                         .count();
        out += first ? "" : ",";
        out += "{\"address\":\"" + s->address() + "\",\"since\":" + std::to_string(since) +
               ",\"local\":" + (s->fromLoopback() ? "true" : "false") + "}";
        first = false;
    }
    return out + "]}";
}

}  // namespace cdu
