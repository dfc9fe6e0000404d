#include "cdu/web/web_server.h"

#include <boost/asio/post.hpp>

#include "cdu/screen_grid.h"
#include "cdu/web/web_assets.h"
#include "cdu/web/web_session.h"

namespace cdu {

namespace {

// How long a stop waits for the streams to write their last change.
constexpr auto kStopGrace = std::chrono::seconds(1);

}  // namespace

void WebServer::State::stopAll() {
    stopping = true;
    error_code ignored;
    acceptor.close(ignored);
    heartbeat.cancel();
    addressTimer.cancel();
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
    s.watchAddresses(state);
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
        state->gaugeSilent = false;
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

void WebServer::gaugeSilent(bool silent) {
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->gaugeSilent = silent && state->gauge;
    }
    state->postFlush(state);
}

void WebServer::noGaugeSinceStart() {
    {
        std::lock_guard<std::mutex> lock(state->m);
        if (state->gaugeLate || state->hadGauge) {
            return;
        }
        state->gaugeLate = true;
        state->lookChanged();
    }
    state->postFlush(state);
}

}  // namespace cdu
