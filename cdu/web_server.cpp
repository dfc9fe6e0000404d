#include "cdu/web_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "cdu/screen_grid.h"
#include "cdu/web_assets.h"

namespace cdu {

namespace {

// Each event stream holds one of the server's threads; the rest serve the short requests.
constexpr int kMaxStreams = 32;
constexpr int kRequestThreads = 8;
// The longest key word is "AIRPORT"; anything much longer is no key.
constexpr std::size_t kMaxKeyBody = 64;
// A comment on an idle stream: a browser that went away is noticed and its thread freed.
constexpr auto kHeartbeat = std::chrono::seconds(5);
// How long a stop waits for the streams to write their last change.
constexpr auto kStopGrace = std::chrono::seconds(1);

const char* lookName(Look look) {
    return look == Look::Airbus ? "airbus" : "boeing";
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

void refuse(httplib::Response& res, int status, const char* reason) {
    res.status = status;
    res.set_content(reason, "text/plain; charset=utf-8");
}

}  // namespace

struct WebServer::State {
    State(Look l, KeySink s) : look(l), sink(std::move(s)) {}

    const Look look;
    const KeySink sink;
    std::string page;  // the CDU page with the look filled in
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    uint16_t port = 0;
    bool loopbackOnly = true;

    std::mutex m;
    std::condition_variable changed;
    std::string pageEvent;     // the current page as an event, empty before the first one
    uint64_t pageVersion = 0;  // counts the pages shown
    bool gauge = false;
    bool stopping = false;
    int streams = 0;

    // Loopback only: a page of another site that a name of its own leads to this computer
    // (DNS rebinding) names that host. From any address: a page of another origin may not
    // press keys.
    bool allowed(const httplib::Request& req) const {
        std::string host = req.get_header_value("Host");
        if (loopbackOnly && !isLoopbackHost(hostOf(host))) {
            return false;
        }
        return !req.has_header("Origin") || req.get_header_value("Origin") == "http://" + host;
    }

    void key(const httplib::Request& req, httplib::Response& res) {
        if (!isKeyWord(look, req.body)) {
            refuse(res, 400,
                   look == Look::Airbus ? "not a key of the Airbus CDU\n"
                                        : "not a key of the Boeing CDU\n");
            return;
        }
        switch (sink(req.body)) {
            case KeyResult::Queued:
                res.status = 204;
                return;
            case KeyResult::NoGauge:
                refuse(res, 503, "the gauge is not connected\n");
                return;
            case KeyResult::Busy:
                refuse(res, 503, "too many keys waiting\n");
                return;
        }
    }

    void events(const std::shared_ptr<State>& self, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(m);
            if (streams >= kMaxStreams) {
                refuse(res, 503, "too many browsers\n");
                return;
            }
            ++streams;
        }
        auto provider = [self, shownPage = uint64_t{0}, shownGauge = -1](
                            std::size_t, httplib::DataSink& sink) mutable {
            std::string out;
            bool last = false;
            {
                std::unique_lock<std::mutex> lock(self->m);
                auto due = [&] {
                    return self->stopping || self->pageVersion != shownPage ||
                           static_cast<int>(self->gauge) != shownGauge;
                };
                if (!self->changed.wait_for(lock, kHeartbeat, due)) {
                    out = ":\n\n";
                } else {
                    if (shownGauge < 0) {
                        out = "retry: 1000\n\n";
                    }
                    if (static_cast<int>(self->gauge) != shownGauge) {
                        shownGauge = self->gauge;
                        out += self->gauge ? "event: gauge\ndata: connected\n\n"
                                           : "event: gauge\ndata: waiting\n\n";
                    }
                    // Only the newest page: a browser that fell behind skips the ones between.
                    if (self->pageVersion != shownPage) {
                        shownPage = self->pageVersion;
                        out += self->pageEvent;
                    }
                    // What changed before the server stops still goes out, then the stream ends.
                    last = self->stopping;
                }
            }
            if (last) {
                if (!out.empty()) {
                    sink.write(out.data(), out.size());
                }
                return false;
            }
            // Written outside the lock: a slow browser holds up only its own stream.
            return sink.write(out.data(), out.size());
        };
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider("text/event-stream", std::move(provider), [self](bool) {
            {
                std::lock_guard<std::mutex> lock(self->m);
                --self->streams;
            }
            self->changed.notify_all();
        });
    }

    void get(const std::shared_ptr<State>& self, const httplib::Request& req,
             httplib::Response& res) {
        if (req.path == "/events") {
            events(self, res);
            return;
        }
        if (req.path == "/") {
            res.set_content(page, "text/html; charset=utf-8");
            return;
        }
        // Only the compiled-in assets: no path reaches a file.
        const WebAsset* asset = findWebAsset(req.path);
        if (asset == nullptr) {
            refuse(res, 404, "not found\n");
            return;
        }
        res.set_content(reinterpret_cast<const char*>(asset->data), asset->size,
                        asset->contentType);
    }
};

WebServer::WebServer(Look look, KeySink sink)
    : state(std::make_shared<State>(look, std::move(sink))) {
    const WebAsset* index = findWebAsset("/");
    if (index != nullptr) {
        state->page = std::string(index->text());
        const std::string empty = "data-look=\"\"";
        std::size_t at = state->page.find(empty);
        if (at != std::string::npos) {
            state->page.replace(at, empty.size(),
                                std::string("data-look=\"") + lookName(look) + "\"");
        }
    }
}

WebServer::~WebServer() {
    stop();
}

bool WebServer::start(const WebAddress& address, std::string& error) {
    State& s = *state;
    s.loopbackOnly = isLoopbackHost(address.host);
    s.server.new_task_queue = [] { return new httplib::ThreadPool(kMaxStreams + kRequestThreads); };
    s.server.set_payload_max_length(kMaxKeyBody);
    s.server.set_keep_alive_timeout(2);
    s.server.set_read_timeout(2, 0);
    s.server.set_write_timeout(2, 0);
    s.server.set_tcp_nodelay(true);
    s.server.set_default_headers({
        {"Cache-Control", "no-cache"},
        {"X-Content-Type-Options", "nosniff"},
        {"X-Frame-Options", "DENY"},
        {"Content-Security-Policy",
         "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; form-action 'none'"},
    });
    std::weak_ptr<State> weak = state;
    s.server.set_pre_routing_handler([weak](const httplib::Request& req, httplib::Response& res) {
        auto self = weak.lock();
        if (self && self->allowed(req)) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        refuse(res, 403, "not from this address\n");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.server.Get(".*", [weak](const httplib::Request& req, httplib::Response& res) {
        if (auto self = weak.lock()) {
            self->get(self, req, res);
        }
    });
    s.server.Post("/key", [weak](const httplib::Request& req, httplib::Response& res) {
        if (auto self = weak.lock()) {
            self->key(req, res);
        }
    });

    int port = address.port;
    if (port == 0) {
        port = s.server.bind_to_any_port(address.host);
    } else if (!s.server.bind_to_port(address.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        error = "cannot listen on " + address.host + ":" + std::to_string(address.port);
        return false;
    }
    s.port = static_cast<uint16_t>(port);
    s.thread = std::thread([self = state] {
        self->server.listen_after_bind();
        self->listenEnded = true;
    });
    // A stop before the server runs would not reach it: return once it does.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!s.server.is_running() && !s.listenEnded && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!s.server.is_running()) {
        error = "the web server did not start on " + address.host + ":" + std::to_string(port);
        stop();
        return false;
    }
    return true;
}

uint16_t WebServer::port() const {
    return state->port;
}

void WebServer::stop() {
    std::unique_lock<std::mutex> lock(state->m);
    state->stopping = true;
    state->changed.notify_all();
    // The server's stop ends the streams at once: let each write its last change first (the
    // gauge's hang-up), but never wait long on a browser that does not read.
    state->changed.wait_for(lock, kStopGrace, [this] { return state->streams == 0; });
    lock.unlock();
    state->server.stop();
    if (state->thread.joinable()) {
        state->thread.join();
    }
}

void WebServer::showPage(std::string_view message) {
    PageView view;
    if (!parsePage(message, state->look, view)) {
        return;
    }
    std::string event = "event: page\ndata: " + gridJson(layoutScreen(view, state->look)) + "\n\n";
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->pageEvent.swap(event);
        ++state->pageVersion;
    }
    state->changed.notify_all();
}

void WebServer::gaugeConnected(bool connected) {
    {
        std::lock_guard<std::mutex> lock(state->m);
        state->gauge = connected;
    }
    state->changed.notify_all();
}

}  // namespace cdu
