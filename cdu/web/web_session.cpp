#include "cdu/web/web_session.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "cdu/web/web_assets.h"
#include "cdu/web/web_pairing.h"
#include "textutil/markup.h"

namespace cdu {

WebSession::WebSession(tcp::socket socket, const std::shared_ptr<WebServer::State>& server,
                       std::string peer, bool loopbackPeer, bool stranger)
    : server(server),
      state(*server),
      stream(std::move(socket)),
      writeTimer(state.io),
      peer(std::move(peer)),
      loopbackPeer(loopbackPeer),
      counted(stranger),
      inNetwork(!loopbackPeer),
      since(std::chrono::system_clock::now()),
      accepted(std::chrono::steady_clock::now()) {
    state.sessions.insert(this);
}

WebSession::~WebSession() {
    uncount();
    release();
    if (loopbackPeer) {
        --state.local;
    }
    state.sessionEnded(this);
}

// Closed to make room, or because its pairing is forgotten: it counts no more from now.
void WebSession::dismiss() {
    uncount();
    release();
    writeTimer.cancel();
    close();
}

// The server stops: a plain request ends now, a stream after its last change.
void WebSession::stopping() {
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
void WebSession::abort() {
    writeTimer.cancel();
    close();
}

void WebSession::readRequest() {
    parser.emplace();
    parser->header_limit(kMaxHeaderBytes);
    parser->body_limit(kMaxKeyBody);
    // The whole request, not each read: a client that trickles bytes is cut off too.
    stream.expires_after(state.options.deadline);
    http::async_read(
        stream, buffer, *parser,
        [self = shared_from_this()](error_code ec, std::size_t) { self->onRequest(ec); });
}

void WebSession::onRequest(error_code ec) {
    if (state.stopping) {
        return;
    }
    if (ec == http::error::body_limit) {
        answer(413, "too large\n", false);
        return;
    }
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
        headersTooLarge();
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
        headersTooLarge();
        return;
    }
    handle(req);
}

void WebSession::handle(const http::request<http::string_body>& req) {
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
    // What the page's scripts read keeps its plain answers; a page a person opens gets a page.
    const WebAsset* asset = findWebAsset(path);
    const bool forPerson =
        path != "/key" && path != "/events" && path != "/status" && path.substr(0, 6) != "/pair/" &&
        (asset == nullptr || std::string_view(asset->contentType).substr(0, 9) == "text/html");
    if (!state.allowedHost(host) ||
        (origin != req.end() && std::string_view(origin->value().data(), origin->value().size()) !=
                                    "http://" + std::string(host))) {
        if (forPerson) {
            notice(403, "Not from this address",
                   {"tavisk-cdu answers only by its computer's own addresses and names, and "
                    "this page was asked for by another name.",
                    "Open the pairing page of tavisk-cdu on its computer and scan or type an "
                    "address that it shows."},
                   keepAlive);
        } else {
            answer(403, "not from this address\n", keepAlive);
        }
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
        state.pairedFrom(peer);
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
        pairPage(req, path, query, host, keepAlive);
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
    if (asset == nullptr) {
        notice(404, "Nothing here",
               {"tavisk-cdu has no page at this address.",
                "Open the address without a path (ending in the port and /) for the CDU."},
               keepAlive);
        return;
    }
    if (asset->localOnly && !pairingPageAllowed(host, forPerson, keepAlive)) {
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

void WebSession::json(const std::string& body, bool keepAlive) {
    send("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nCache-Control: no-store\r\n" + kSecurityHeaders +
             (keepAlive ? "" : "Connection: close\r\n") + "\r\n" + body,
         keepAlive);
}

void WebSession::uncount() {
    if (counted) {
        counted = false;
        state.unkeyedEnded(peer);
    }
}

void WebSession::release() {
    if (inNetwork) {
        inNetwork = false;
        state.networkEnded(peer);
    }
}

namespace {

// Why a key the sink did not queue was refused, in the words the page reads.
const char* refusal(KeyResult result) {
    switch (result) {
        case KeyResult::NoGauge:
            return "the gauge is not connected\n";
        case KeyResult::Busy:
            return "too many keys waiting\n";
        case KeyResult::Silent:
            return "the simulator is not answering: key not sent\n";
        case KeyResult::OtherLook:
            // The gauge changed between the check and the sink: its look is told next.
            return "the gauge has another look now: key not sent\n";
        case KeyResult::Queued:
            break;
    }
    return "key not sent\n";
}

}  // namespace

void WebSession::key(const std::string& word, bool keepAlive) {
    std::optional<Look> look;
    std::string mismatch;
    {
        std::lock_guard<std::mutex> lock(state.m);
        look = state.looks.keys();
        mismatch = state.looks.mismatchText();
    }
    if (!look) {
        // No gauge has told its look yet, so none is connected to take a key.
        answer(503, refusal(KeyResult::NoGauge), keepAlive);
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
    if (browserGone()) {
        close();
        return;
    }
    const KeyResult result = state.sink(word, peer);
    if (result == KeyResult::Queued) {
        send(std::string("HTTP/1.1 204 No Content\r\nCache-Control: no-store\r\n") +
                 kSecurityHeaders + (keepAlive ? "" : "Connection: close\r\n") + "\r\n",
             keepAlive);
        return;
    }
    answer(503, refusal(result), keepAlive);
}

// A browser that gave up waiting for its key's answer closed the connection; a server that was
// held up (stopped, or its machine busy) reads the request only after that. Its key would act on
// a screen the pilot no longer sees: it is not queued.
bool WebSession::browserGone() {
    auto& socket = stream.socket();
    error_code ec;
    const bool wasNonBlocking = socket.non_blocking();
    socket.non_blocking(true, ec);
    if (ec) {
        return false;
    }
    char byte;
    const std::size_t n = socket.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, ec);
    error_code ignored;
    socket.non_blocking(wasNonBlocking, ignored);
    return ec == asio::error::eof || ec == asio::error::connection_reset || (!ec && n == 0);
}

// Headers past the limit are most often a cookie jar that another web service at this address
// (any port: cookies are not bound to one) has filled: the browser is told so, in a page.
void WebSession::headersTooLarge() {
    notice(431, "Request too large",
           {"This browser sent more than tavisk-cdu takes: its request had more than 16 KiB or 100 "
            "lines of headers. Most often the browser "
            "keeps too many cookies for this address: another web service at the same address, "
            "on any port, can set them, because cookies are not bound to a port.",
            "Delete this site's cookies in the browser's settings (site data for this address), "
            "then open a pairing address of tavisk-cdu again to pair this browser. Best, run "
            "tavisk-cdu on a computer whose address serves nothing else to the tablet."},
           false);
}

namespace {

const char* reasonPhrase(int status) {
    return status == 400   ? "Bad Request"
           : status == 401 ? "Unauthorized"
           : status == 403 ? "Forbidden"
           : status == 404 ? "Not Found"
           : status == 405 ? "Method Not Allowed"
           : status == 413 ? "Payload Too Large"
           : status == 431 ? "Request Header Fields Too Large"
                           : "Service Unavailable";
}

}  // namespace

void WebSession::answer(int status, const char* reason, bool keepAlive) {
    respond(status, "text/plain; charset=utf-8", reason, keepAlive);
}

// What a person meets in a tablet's browser (a page, not the answer a script reads): a page of
// the phone's width that says what happened and what to do, not plain text laid out 980 px wide.
void WebSession::notice(int status, std::string_view title,
                        std::initializer_list<std::string_view> paragraphs, bool keepAlive) {
    std::string page =
        "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>";
    textutil::appendMarkupEscaped(page, title, false);
    page += " - tavisk-cdu</title></head>\n<body>\n<h1>";
    textutil::appendMarkupEscaped(page, title, false);
    page += "</h1>\n";
    for (std::string_view p : paragraphs) {
        page += "<p>";
        textutil::appendMarkupEscaped(page, p, false);
        page += "</p>\n";
    }
    page += "</body>\n</html>\n";
    respond(status, "text/html; charset=utf-8", page, keepAlive);
}

void WebSession::respond(int status, std::string_view contentType, std::string_view body,
                         bool keepAlive) {
    send("HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\nContent-Type: " +
             std::string(contentType) + "\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nCache-Control: no-store\r\n" + kSecurityHeaders +
             (keepAlive ? "" : "Connection: close\r\n") + "\r\n" + std::string(body),
         keepAlive);
}

// Writes a whole answer under the deadline, then reads the next request or closes.
void WebSession::send(std::string text, bool keepAlive) {
    auto bytes = std::make_shared<std::string>(std::move(text));
    stream.expires_after(state.options.deadline);
    asio::async_write(stream, asio::buffer(*bytes),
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
void WebSession::linger() {
    error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.expires_after(kLinger);
    drain();
}

void WebSession::drain() {
    stream.async_read_some(asio::buffer(probe),
                           [self = shared_from_this()](error_code ec, std::size_t n) {
                               self->drained += n;
                               if (ec || self->drained > kMaxLingerBytes || self->state.stopping) {
                                   self->close();
                               } else {
                                   self->drain();
                               }
                           });
}

void WebSession::close() {
    closed = true;
    error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream.socket().close(ignored);
}

}  // namespace cdu
