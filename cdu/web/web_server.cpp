#include "cdu/web/web_server.h"

#include <algorithm>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "cdu/look_choice.h"
#include "cdu/screen_grid.h"
#include "cdu/web/web_assets.h"
#include "cdu/web/web_pairing.h"

namespace cdu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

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
// Connections past the cap that get the same lingering close; any more are just closed.
constexpr std::size_t kMaxRefusals = 64;
// A comment on an idle stream: a browser that went away is noticed and its place freed.
constexpr auto kHeartbeat = std::chrono::seconds(5);
// How long a stop waits for the streams to write their last change.
constexpr auto kStopGrace = std::chrono::seconds(1);
// All connections together, of every kind: what no stranger can reach keeps room for the
// paired browsers.
constexpr std::size_t kSessionsPerCap = 3;

const char* lookName(std::optional<Look> look) {
    return !look ? "" : *look == Look::Airbus ? "airbus" : "boeing";
}

// The host of a Host header: "name:port" or "[v6]:port" without the port.
std::string_view hostOf(std::string_view header) {
    if (!header.empty() && header[0] == '[') {
        std::size_t close = header.find(']');
        return close == std::string_view::npos ? header : header.substr(0, close + 1);
    }
    std::size_t colon = header.rfind(':');
    return colon == std::string_view::npos ? header : header.substr(0, colon);
}

std::string lowered(std::string_view s) {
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

}  // namespace

class WebSession;

// A connection past the cap, answered already: reads and drops until the client closes or the
// linger time is up, then closes.
class Refusal : public std::enable_shared_from_this<Refusal> {
  public:
    Refusal(tcp::socket s, asio::io_context& io, std::size_t& count)
        : socket(std::move(s)), timer(io), count(count) {}

    void start() {
        timer.expires_after(kLinger);
        timer.async_wait([self = shared_from_this()](error_code) {
            error_code ignored;
            self->socket.close(ignored);
        });
        drain();
    }

  private:
    void drain() {
        socket.async_read_some(asio::buffer(buffer),
                               [self = shared_from_this()](error_code ec, std::size_t) {
                                   if (ec) {
                                       self->timer.cancel();
                                       error_code ignored;
                                       self->socket.close(ignored);
                                       --self->count;
                                       return;
                                   }
                                   self->drain();
                               });
    }

    tcp::socket socket;
    asio::steady_timer timer;
    std::size_t& count;
    char buffer[4096];
};

struct WebServer::State {
    State(std::optional<Look> l, KeySink s, WebOptions o)
        : sink(std::move(s)), options(std::move(o)), looks(l) {
        lookChanged();
    }

    const KeySink sink;
    const WebOptions options;
    std::string page;  // the CDU page, its look left empty
    uint16_t port = 0;
    bool loopbackOnly = true;

    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    asio::steady_timer heartbeat{io};
    asio::steady_timer stopTimer{io};
    std::thread thread;

    // Shared with the gauge's side, under the mutex.
    std::mutex m;
    std::shared_ptr<const std::string> pageEvent;  // the current page as an event, or null
    uint64_t pageVersion = 0;                      // counts the pages shown
    bool gauge = false;
    bool flushPosted = false;
    LookChoice looks;
    bool hadGauge = false;  // a gauge has connected since the start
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
    // loopback.
    std::map<std::string, std::size_t> unkeyedFrom;
    std::size_t unkeyed = 0;
    std::size_t local = 0;

    struct Snapshot {
        std::shared_ptr<const std::string> pageEvent;
        uint64_t pageVersion = 0;
        bool gauge = false;
        std::shared_ptr<const std::string> lookEvent;
        uint64_t lookVersion = 0;
    };
    Snapshot snapshot() {
        std::lock_guard<std::mutex> lock(m);
        return {pageEvent, pageVersion, gauge, lookEvent, lookVersion};
    }

    // The look event, made anew under the mutex when what it says changed: the look of the
    // keys ("" until a gauge has told it), the gauge's look ("" until its first page), whether
    // the look was forced, whether any gauge has come yet, and a mismatch in words.
    void lookChanged() {
        std::string text = looks.mismatchText();
        lookEvent = std::make_shared<const std::string>(
            std::string("event: look\ndata: {\"keys\":\"") + lookName(looks.keys()) +
            "\",\"gauge\":\"" + lookName(looks.gauge()) + "\",\"forced\":" +
            (looks.forced() ? "true" : "false") + ",\"hadGauge\":" + (hadGauge ? "true" : "false") +
            ",\"mismatch\":\"" + text + "\"}\n\n");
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

    void accept(const std::shared_ptr<State>& self);
    bool admit(const std::string& peer, bool loopbackPeer);
    void refuse(tcp::socket socket);
    void unkeyedEnded(const std::string& peer);
    std::vector<std::string> pairingAddresses(const std::string& code) const;
    void announce();
    void forget();
    std::string pairState(std::string_view code);
    void flush();
    void beat(const std::shared_ptr<State>& self);
    void stopAll();
    void sessionEnded(WebSession* session);
    void postFlush(const std::shared_ptr<State>& self);

    // Loopback only: a page of another site that a name of its own leads to this computer (DNS
    // rebinding) names that host. Beyond loopback the machine's own addresses are named too.
    // From any address: a page of another origin may not press keys or read the screen.
    bool allowedHost(std::string_view hostHeader) const {
        std::string host = lowered(hostOf(hostHeader));
        if (!host.empty() && host.back() == '.') {
            host.pop_back();  // "flightpc.local." names the same computer
        }
        if (isLoopbackHost(host)) {
            return true;
        }
        return !loopbackOnly && std::find(options.ownHosts.begin(), options.ownHosts.end(), host) !=
                                    options.ownHosts.end();
    }
};

// One connection: reads requests under a deadline and answers them, or becomes an event stream.
class WebSession : public std::enable_shared_from_this<WebSession> {
  public:
    WebSession(tcp::socket socket, const std::shared_ptr<WebServer::State>& server,
               std::string peer, bool loopbackPeer)
        : server(server),
          state(*server),
          stream(std::move(socket)),
          writeTimer(state.io),
          peer(std::move(peer)),
          loopbackPeer(loopbackPeer),
          counted(!loopbackPeer),
          since(std::chrono::system_clock::now()),
          accepted(std::chrono::steady_clock::now()) {
        state.sessions.insert(this);
    }
    ~WebSession() {
        uncount();
        if (loopbackPeer) {
            --state.local;
        }
        state.sessionEnded(this);
    }

    void start() { readRequest(); }

    const std::string& address() const { return peer; }
    bool fromLoopback() const { return loopbackPeer; }
    bool withoutKey() const { return counted; }
    std::chrono::system_clock::time_point connectedSince() const { return since; }
    std::chrono::steady_clock::time_point acceptedAt() const { return accepted; }

    // Closed to make room, or because its pairing is forgotten: it counts no more from now.
    void dismiss() {
        uncount();
        writeTimer.cancel();
        close();
    }

    // The server stops: a plain request ends now, a stream after its last change.
    void stopping() {
        if (!isStream) {
            error_code ignored;
            stream.socket().close(ignored);
            return;
        }
        if (!writing) {
            writeChanges();
        }
    }

    // The stop's grace is over: everything ends now.
    void abort() {
        writeTimer.cancel();
        close();
    }

    // New state to show: written now, or after the write under way.
    void changed() {
        if (isStream && !writing) {
            writeChanges();
        }
    }

    // Nothing written since the last beat: a comment tells a closed browser from an idle one.
    void beat() {
        if (isStream && !writing && !wroteSinceBeat) {
            write(std::make_shared<std::string>(":\n\n"));
        }
        wroteSinceBeat = false;
    }

  private:
    using Parser = http::request_parser<http::string_body>;

    void readRequest() {
        parser.emplace();
        parser->header_limit(kMaxHeaderBytes);
        parser->body_limit(kMaxKeyBody);
        // The whole request, not each read: a client that trickles bytes is cut off too.
        stream.expires_after(state.options.deadline);
        http::async_read(
            stream, buffer, *parser,
            [self = shared_from_this()](error_code ec, std::size_t) { self->onRequest(ec); });
    }

    void onRequest(error_code ec) {
        if (state.stopping) {
            return;
        }
        if (ec == http::error::body_limit) {
            answer(413, "too large\n", false);
            return;
        }
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            answer(431, "headers too large\n", false);
            return;
        }
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof) {
            return;  // the client went away or took too long: just close
        }
        if (ec) {
            answer(400, "bad request\n", false);
            return;
        }
        const auto& req = parser->get();
        if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > kMaxHeaderLines) {
            answer(431, "too many headers\n", false);
            return;
        }
        handle(req);
    }

    void handle(const http::request<http::string_body>& req) {
        const bool keepAlive = req.keep_alive();
        std::string_view target(req.target().data(), req.target().size());
        std::size_t question = target.find('?');
        std::string_view path = target.substr(0, question);
        std::string_view query =
            question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
        auto hosts = req.equal_range(http::field::host);
        if (std::distance(hosts.first, hosts.second) > 1) {
            answer(400, "bad request: more than one Host\n", false);
            return;
        }
        std::string_view host(req[http::field::host].data(), req[http::field::host].size());
        auto origin = req.find(http::field::origin);
        if (!state.allowedHost(host) ||
            (origin != req.end() &&
             std::string_view(origin->value().data(), origin->value().size()) !=
                 "http://" + std::string(host))) {
            answer(403, "not from this address\n", keepAlive);
            return;
        }
        std::vector<std::string_view> cookies;
        for (auto range = req.equal_range(http::field::cookie); range.first != range.second;
             ++range.first) {
            cookies.emplace_back(range.first->value().data(), range.first->value().size());
        }
        // On a server of loopback alone every peer is this computer.
        const Pairing pairing =
            pairingOf(loopbackPeer || state.key.empty(), cookies, state.cookieName, state.key);
        if (pairing == Pairing::Paired) {
            uncount();  // a paired browser is never crowded out
        }
        const bool isGet = req.method() == http::verb::get || req.method() == http::verb::head;
        if (path == "/status") {
            if (!isGet) {
                answer(405, "method not allowed\n", keepAlive);
                return;
            }
            json(std::string("{\"pairing\":\"") + pairingName(pairing) + "\"}", keepAlive);
            return;
        }
        if (path.substr(0, 6) == "/pair/") {
            pairPage(req, path, query, keepAlive);
            return;
        }
        if (path == "/events" || path == "/key") {
            if (pairing == Pairing::Unpaired || pairing == Pairing::Stale) {
                answer(pairing == Pairing::Unpaired ? 401 : 403,
                       pairing == Pairing::Unpaired
                           ? "this browser is not paired: open a pairing address of tavisk-cdu "
                             "first\n"
                           : "tavisk-cdu has a new pairing key: open a new pairing address to "
                             "pair this browser again\n",
                       keepAlive);
                return;
            }
            if (path == "/events" && req.method() == http::verb::get) {
                becomeStream();
            } else if (path == "/key" && req.method() == http::verb::post) {
                key(req.body(), keepAlive);
            } else {
                answer(405, "method not allowed\n", keepAlive);
            }
            return;
        }
        if (!isGet) {
            answer(405, "method not allowed\n", keepAlive);
            return;
        }
        if (path == "/" && queryValue(query, "pair")) {
            pair(*queryValue(query, "pair"), pairing, keepAlive);
            return;
        }
        // Only the compiled-in assets: no path reaches a file.
        const WebAsset* asset = findWebAsset(path);
        if (asset == nullptr) {
            answer(404, "not found\n", keepAlive);
            return;
        }
        if (asset->localOnly && !loopbackPeer) {
            answer(403, "the pairing page opens only on the computer that runs tavisk-cdu\n",
                   keepAlive);
            return;
        }
        const std::string page = path == "/" ? state.pageWithLook() : std::string();
        std::string_view body = path == "/" ? std::string_view(page) : asset->text();
        const bool head = req.method() == http::verb::head;
        std::string text = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(asset->contentType) +
                           "\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nCache-Control: no-cache\r\n" + kSecurityHeaders +
                           (keepAlive ? "" : "Connection: close\r\n");
        // A paired browser's cookie is renewed whenever it loads the page.
        if (path == "/" && pairing == Pairing::Paired) {
            text += pairCookie();
        }
        text += "\r\n";
        if (!head) {
            text += body;
        }
        send(std::move(text), keepAlive);
    }

    std::string pairCookie() const {
        // A year: the pairing lasts as the key does, not as the browser's session.
        return "Set-Cookie: " + state.cookieName + "=" + state.key +
               "; Path=/; Max-Age=31536000; HttpOnly; SameSite=Strict\r\n";
    }

    // The pairing address: a live code gives the key as a cookie and leads on to the plain
    // page, so the code leaves the address bar; once used, it pairs no other browser.
    void pair(std::string_view code, Pairing pairing, bool keepAlive) {
        if (state.key.empty()) {
            answer(404, "not found\n", keepAlive);
            return;
        }
        if (pairing != Pairing::Paired) {
            std::optional<PairingCodes::Kind> used =
                state.codes.use(code, std::chrono::steady_clock::now());
            if (!used) {
                answer(403,
                       "this pairing address has been used or is no longer valid: open the "
                       "pairing page of tavisk-cdu on its computer for a new one\n",
                       keepAlive);
                return;
            }
            uncount();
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

    // The pairing page's data and actions: this computer's own browser only.
    void pairPage(const http::request<http::string_body>& req, std::string_view path,
                  std::string_view query, bool keepAlive) {
        if (!loopbackPeer) {
            answer(403, "the pairing page opens only on the computer that runs tavisk-cdu\n",
                   keepAlive);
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
            state.forget();
            json("{\"forgotten\":true}", keepAlive);
        } else if (path == "/pair/state" || path == "/pair/code" || path == "/pair/forget") {
            answer(405, "method not allowed\n", keepAlive);
        } else {
            answer(404, "not found\n", keepAlive);
        }
    }

    void json(const std::string& body, bool keepAlive) {
        send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nCache-Control: no-store\r\n" +
                 kSecurityHeaders + (keepAlive ? "" : "Connection: close\r\n") + "\r\n" + body,
             keepAlive);
    }

    void uncount() {
        if (counted) {
            counted = false;
            state.unkeyedEnded(peer);
        }
    }

    void key(const std::string& word, bool keepAlive) {
        std::optional<Look> look;
        std::string mismatch;
        {
            std::lock_guard<std::mutex> lock(state.m);
            look = state.looks.keys();
            mismatch = state.looks.mismatchText();
        }
        if (!look) {
            // No gauge has told its look yet, so none is connected to take a key.
            answer(503, "the gauge is not connected\n", keepAlive);
            return;
        }
        if (!mismatch.empty()) {
            answer(503, (mismatch + "\n").c_str(), keepAlive);
            return;
        }
        if (!isKeyWord(*look, word)) {
            answer(400,
                   *look == Look::Airbus ? "not a key of the Airbus CDU\n"
                                         : "not a key of the Boeing CDU\n",
                   keepAlive);
            return;
        }
        switch (state.sink(word)) {
            case KeyResult::Queued:
                send(std::string("HTTP/1.1 204 No Content\r\nCache-Control: no-store\r\n") +
                         kSecurityHeaders + (keepAlive ? "" : "Connection: close\r\n") + "\r\n",
                     keepAlive);
                return;
            case KeyResult::NoGauge:
                answer(503, "the gauge is not connected\n", keepAlive);
                return;
            case KeyResult::Busy:
                answer(503, "too many keys waiting\n", keepAlive);
                return;
            case KeyResult::OtherLook:
                // The gauge changed between the check and the sink: its look is told next.
                answer(503, "the gauge has another look now: key not sent\n", keepAlive);
                return;
        }
    }

    void answer(int status, const char* reason, bool keepAlive) {
        const char* phrase = status == 400   ? "Bad Request"
                             : status == 401 ? "Unauthorized"
                             : status == 403 ? "Forbidden"
                             : status == 404 ? "Not Found"
                             : status == 405 ? "Method Not Allowed"
                             : status == 413 ? "Payload Too Large"
                             : status == 431 ? "Request Header Fields Too Large"
                                             : "Service Unavailable";
        std::string body(reason);
        send("HTTP/1.1 " + std::to_string(status) + " " + phrase +
                 "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nCache-Control: no-store\r\n" +
                 kSecurityHeaders + (keepAlive ? "" : "Connection: close\r\n") + "\r\n" + body,
             keepAlive);
    }

    // Writes a whole answer under the deadline, then reads the next request or closes.
    void send(std::string text, bool keepAlive) {
        auto bytes = std::make_shared<std::string>(std::move(text));
        stream.expires_after(state.options.deadline);
        asio::async_write(
            stream, asio::buffer(*bytes),
            [self = shared_from_this(), bytes, keepAlive](error_code ec, std::size_t) {
                if (ec || self->state.stopping) {
                    self->close();
                } else if (!keepAlive) {
                    self->linger();
                } else {
                    self->readRequest();
                }
            });
    }

    // Our side is done: drop what the client still sends, bounded in bytes and time, then
    // close.
    void linger() {
        error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream.expires_after(kLinger);
        drain();
    }

    void drain() {
        stream.async_read_some(
            asio::buffer(probe), [self = shared_from_this()](error_code ec, std::size_t n) {
                self->drained += n;
                if (ec || self->drained > kMaxLingerBytes || self->state.stopping) {
                    self->close();
                } else {
                    self->drain();
                }
            });
    }

    void close() {
        error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream.socket().close(ignored);
    }

    void becomeStream() {
        if (state.streams.size() >= state.options.maxStreams) {
            answer(503, "too many browsers\n", false);
            return;
        }
        isStream = true;
        state.streams.insert(this);
        // From here the socket is used directly: the stream's writes keep their own deadline.
        stream.expires_never();
        auto head = std::make_shared<std::string>(
            std::string("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                        "Cache-Control: no-store\r\nConnection: close\r\n") +
            kSecurityHeaders + "\r\n");
        *head += changes();
        write(std::move(head));
        watchForClose();
    }

    // What this browser has not seen yet: only the newest page, so one that fell behind skips
    // the pages between.
    std::string changes() {
        WebServer::State::Snapshot now = state.snapshot();
        std::string out;
        if (shownGauge < 0) {
            out = "retry: 1000\n\n";
        }
        if (now.lookVersion != shownLook) {
            shownLook = now.lookVersion;
            out += *now.lookEvent;
        }
        if (static_cast<int>(now.gauge) != shownGauge) {
            shownGauge = now.gauge;
            out +=
                now.gauge ? "event: gauge\ndata: connected\n\n" : "event: gauge\ndata: waiting\n\n";
        }
        if (now.pageVersion != shownPage && now.pageEvent) {
            shownPage = now.pageVersion;
            out += *now.pageEvent;
        }
        return out;
    }

    void writeChanges() {
        std::string out = changes();
        if (!out.empty()) {
            write(std::make_shared<std::string>(std::move(out)));
        } else if (state.stopping) {
            close();
        }
    }

    void write(std::shared_ptr<std::string> bytes) {
        writing = true;
        wroteSinceBeat = true;
        // A browser that stops reading is let go once a write has waited the deadline.
        writeTimer.expires_after(state.options.deadline);
        writeTimer.async_wait([weak = weak_from_this()](error_code ec) {
            auto self = weak.lock();
            if (!ec && self) {
                self->close();
            }
        });
        asio::async_write(stream.socket(), asio::buffer(*bytes),
                          [self = shared_from_this(), bytes](error_code ec, std::size_t) {
                              self->writing = false;
                              self->writeTimer.cancel();
                              if (ec) {
                                  self->close();
                                  return;
                              }
                              // What changed during the write goes next; at a stop, the
                              // stream ends once it is out.
                              self->writeChanges();
                          });
    }

    // A browser sends nothing on its stream: any read that returns means it went away.
    void watchForClose() {
        stream.socket().async_read_some(asio::buffer(probe),
                                        [self = shared_from_this()](error_code ec, std::size_t) {
                                            if (ec) {
                                                self->close();
                                            } else {
                                                self->watchForClose();
                                            }
                                        });
    }

    std::shared_ptr<WebServer::State> server;  // the server outlives its sessions
    WebServer::State& state;
    beast::tcp_stream stream;
    beast::flat_buffer buffer{kMaxHeaderBytes + 1024};
    std::optional<Parser> parser;
    asio::steady_timer writeTimer;
    char probe[4096];
    std::size_t drained = 0;
    bool isStream = false;
    bool writing = false;
    bool wroteSinceBeat = false;
    uint64_t shownPage = 0;
    int shownGauge = -1;
    uint64_t shownLook = 0;
    const std::string peer;
    const bool loopbackPeer;
    bool counted;  // among the connections of the network without a valid key
    const std::chrono::system_clock::time_point since;
    const std::chrono::steady_clock::time_point accepted;
};

void WebServer::State::accept(const std::shared_ptr<State>& self) {
    acceptor.async_accept([this, self](error_code ec, tcp::socket socket) {
        if (stopping || !acceptor.is_open()) {
            return;
        }
        if (ec) {
            // Out of descriptors or the like: try again shortly instead of spinning.
            auto retry = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(100));
            retry->async_wait([this, self, retry](error_code) {
                if (!stopping) {
                    accept(self);
                }
            });
            return;
        }
        error_code ec2;
        tcp::endpoint remote = socket.remote_endpoint(ec2);
        if (ec2) {
            error_code ignored;
            socket.close(ignored);  // gone already
        } else {
            asio::ip::address from = remote.address();
            if (from.is_v6() && from.to_v6().is_v4_mapped()) {
                from = asio::ip::make_address_v4(asio::ip::v4_mapped, from.to_v6());
            }
            const bool loopbackPeer = from.is_loopback();
            std::string peer = from.to_string();
            if (!admit(peer, loopbackPeer)) {
                refuse(std::move(socket));
            } else {
                error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                if (loopbackPeer) {
                    ++local;
                } else {
                    ++unkeyed;
                    ++unkeyedFrom[peer];
                }
                std::make_shared<WebSession>(std::move(socket), self, std::move(peer), loopbackPeer)
                    ->start();
            }
        }
        accept(self);
    });
}

// Whether a new connection gets a place. Until it shows the key, a connection of the network
// counts against its address's budget and the cap of all such connections; at the cap, an
// address that holds fewer of them than another takes the oldest place of those holding most,
// so that no number of addresses can crowd out a browser of another. This computer has a cap
// of its own.
bool WebServer::State::admit(const std::string& peer, bool loopbackPeer) {
    if (sessions.size() >= kSessionsPerCap * options.maxConnections) {
        return false;
    }
    if (loopbackPeer) {
        return local < options.maxConnections;
    }
    auto mine = unkeyedFrom.find(peer);
    const std::size_t held = mine == unkeyedFrom.end() ? 0 : mine->second;
    if (held >= options.maxPerAddress) {
        return false;
    }
    if (unkeyed < options.maxConnections) {
        return true;
    }
    std::size_t most = 0;
    for (const auto& [address, count] : unkeyedFrom) {
        most = std::max(most, count);
    }
    if (most <= held) {
        return false;
    }
    // The oldest place among the addresses that hold most: a browser that has just connected
    // keeps its place until its request shows the key.
    WebSession* oldest = nullptr;
    for (WebSession* s : sessions) {
        if (s->withoutKey() && (oldest == nullptr || s->acceptedAt() < oldest->acceptedAt())) {
            auto from = unkeyedFrom.find(s->address());
            if (from != unkeyedFrom.end() && from->second == most) {
                oldest = s;
            }
        }
    }
    if (oldest == nullptr) {
        return false;
    }
    oldest->dismiss();
    return true;
}

void WebServer::State::unkeyedEnded(const std::string& peer) {
    --unkeyed;
    auto it = unkeyedFrom.find(peer);
    if (it != unkeyedFrom.end() && --it->second == 0) {
        unkeyedFrom.erase(it);
    }
}

std::vector<std::string> WebServer::State::pairingAddresses(const std::string& code) const {
    std::vector<std::string> out;
    for (const std::string& host : options.pairHosts) {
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
// network (paired with the old key or not paired) ends now.
void WebServer::State::forget() {
    std::string fresh = options.forgetTablets ? options.forgetTablets() : std::string();
    if (fresh.empty()) {
        fresh = makePairKey().value_or(std::string());
    }
    if (key.empty()) {
        return;  // loopback alone: no browser holds a key
    }
    if (!fresh.empty()) {
        key = std::move(fresh);
    }
    codes.clear();
    std::vector<WebSession*> now(sessions.begin(), sessions.end());
    for (WebSession* s : now) {
        if (sessions.count(s) != 0 && !s->fromLoopback()) {
            s->dismiss();
        }
    }
    announce();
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

// Past the cap: a short 503 that fits any empty socket buffer, sent without waiting, then what
// the client still sends is dropped for a moment so that the close does not reset the answer.
void WebServer::State::refuse(tcp::socket socket) {
    static const std::string kBusy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: 21\r\nConnection: close\r\n\r\ntoo many connections\n";
    error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(kBusy), ignored);
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    if (refusing >= kMaxRefusals) {
        socket.close(ignored);
        return;
    }
    ++refusing;
    std::make_shared<Refusal>(std::move(socket), io, refusing)->start();
}

void WebServer::State::postFlush(const std::shared_ptr<State>& self) {
    {
        std::lock_guard<std::mutex> lock(m);
        if (flushPosted) {
            return;
        }
        flushPosted = true;
    }
    // Weak: a server that never runs must not be kept alive by its own queue.
    asio::post(io, [weak = std::weak_ptr<State>(self)] {
        if (auto state = weak.lock()) {
            state->flush();
        }
    });
}

void WebServer::State::flush() {
    {
        std::lock_guard<std::mutex> lock(m);
        flushPosted = false;
    }
    // A session may end while told: walk a copy.
    std::vector<WebSession*> now(streams.begin(), streams.end());
    for (WebSession* s : now) {
        if (streams.count(s) != 0) {
            s->changed();
        }
    }
}

void WebServer::State::beat(const std::shared_ptr<State>& self) {
    heartbeat.expires_after(kHeartbeat);
    heartbeat.async_wait([this, self](error_code ec) {
        if (ec || stopping) {
            return;
        }
        std::vector<WebSession*> now(streams.begin(), streams.end());
        for (WebSession* s : now) {
            if (streams.count(s) != 0) {
                s->beat();
            }
        }
        beat(self);
    });
}

void WebServer::State::stopAll() {
    stopping = true;
    error_code ignored;
    acceptor.close(ignored);
    heartbeat.cancel();
    std::vector<WebSession*> now(sessions.begin(), sessions.end());
    for (WebSession* s : now) {
        if (sessions.count(s) != 0) {
            s->stopping();
        }
    }
    if (sessions.empty()) {
        return;
    }
    // Never wait long on a browser that does not read.
    stopTimer.expires_after(kStopGrace);
    stopTimer.async_wait([this](error_code ec) {
        if (!ec) {
            io.stop();
        }
    });
}

void WebServer::State::sessionEnded(WebSession* session) {
    sessions.erase(session);
    streams.erase(session);
    if (stopping && sessions.empty()) {
        stopTimer.cancel();
    }
}

WebServer::WebServer(std::optional<Look> look, KeySink sink, WebOptions options)
    : state(std::make_shared<State>(look, std::move(sink), std::move(options))) {
    const WebAsset* index = findWebAsset("/");
    if (index != nullptr) {
        state->page = std::string(index->text());
    }
}

WebServer::~WebServer() {
    stop();
}

bool WebServer::start(const WebAddress& address, std::string& error) {
    State& s = *state;
    s.loopbackOnly = isLoopbackHost(address.host);
    const std::string where = address.host + ":" + std::to_string(address.port);
    s.key = s.loopbackOnly ? std::string() : s.options.pairKey;
    if (!s.loopbackOnly && s.options.pairKey.empty()) {
        error = "no pairing key for the web CDU on " + where;
        return false;
    }
    error_code ec;
    tcp::resolver resolver(s.io);
    auto endpoints = resolver.resolve(tcp::v4(), address.host, std::to_string(address.port),
                                      tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) {
        error = "cannot listen on " + where + " (" + ec.message() + ")";
        return false;
    }
    tcp::endpoint endpoint = endpoints.begin()->endpoint();
    s.acceptor.open(endpoint.protocol(), ec);
#ifndef _WIN32
    // On Windows this option would let another program take the port from under us.
    if (!ec) {
        s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    }
#endif
    if (!ec) {
        s.acceptor.bind(endpoint, ec);
    }
    if (!ec) {
        s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (ec) {
        error = "cannot listen on " + where + " (" + ec.message() + ")";
        error_code ignored;
        s.acceptor.close(ignored);
        return false;
    }
    s.port = s.acceptor.local_endpoint(ec).port();
    s.cookieName = pairCookieName(s.port);
    s.announce();
    s.accept(state);
    s.beat(state);
    s.thread = std::thread([self = state] {
        // A fault in a handler must not take the program down: the server goes on.
        for (;;) {
            try {
                self->io.run();
                return;
            } catch (const std::exception&) {
            }
        }
    });
    return true;
}

uint16_t WebServer::port() const {
    return state->port;
}

void WebServer::stop() {
    if (!state->thread.joinable()) {
        return;
    }
    asio::post(state->io, [self = state] { self->stopAll(); });
    state->thread.join();
    // Sessions the grace left behind: closed, their handlers run out, and with them every
    // reference they hold to the server.
    state->io.restart();
    asio::post(state->io, [self = state] {
        std::vector<WebSession*> now(self->sessions.begin(), self->sessions.end());
        for (WebSession* s : now) {
            if (self->sessions.count(s) != 0) {
                s->abort();
            }
        }
    });
    state->io.run();
}

void WebServer::showPage(std::string_view message) {
    std::optional<Look> look;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(state->m);
        if (state->looks.page(message)) {
            state->lookChanged();
            changed = true;
        }
        if (!state->looks.mismatch()) {
            look = state->looks.keys();
        }
    }
    PageView view;
    if (!look || !parsePage(message, *look, view)) {
        if (changed) {
            state->postFlush(state);
        }
        return;
    }
    auto event = std::make_shared<const std::string>(
        "event: page\ndata: " + gridJson(layoutScreen(view, *look)) + "\n\n");
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->pageEvent = std::move(event);
        ++state->pageVersion;
    }
    state->postFlush(state);
}

void WebServer::gaugeConnected(bool connected) {
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->gauge = connected;
        if (connected && !state->hadGauge) {
            state->hadGauge = true;
            state->lookChanged();
        }
        if (!connected && state->looks.gaugeGone()) {
            state->lookChanged();
        }
    }
    state->postFlush(state);
}

}  // namespace cdu
