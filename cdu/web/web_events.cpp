#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include "cdu/web/web_session.h"

namespace cdu {

namespace {

// A comment on an idle stream: a browser that went away is noticed and its place freed.
constexpr auto kHeartbeat = std::chrono::seconds(5);

}  // namespace

// New state to show: written now, or after the write under way.
void WebSession::changed() {
    if (isStream && !writing) {
        writeChanges();
    }
}

// Nothing written since the last beat: a comment tells a closed browser from an idle one.
void WebSession::beat() {
    if (isStream && !writing && !wroteSinceBeat) {
        write(std::make_shared<std::string>(":\n\n"));
    }
    wroteSinceBeat = false;
}

void WebSession::becomeStream() {
    // This computer's streams and the network's each have their share; each address of the
    // network a few of them, so that one browser's tabs leave room for every other. At its
    // address's limit a new stream takes the place of the address's oldest: a tablet whose link
    // dropped leaves streams behind that no write has found dead yet, and its new one is live.
    std::size_t ofMyKind = 0;
    std::size_t mine = 0;
    WebSession* oldestMine = nullptr;
    for (WebSession* s : state.streams) {
        if (s->fromLoopback() == loopbackPeer && !s->ended()) {
            ++ofMyKind;
            if (s->address() == peer) {
                ++mine;
                if (oldestMine == nullptr || s->acceptedAt() < oldestMine->acceptedAt()) {
                    oldestMine = s;
                }
            }
        }
    }
    if (!loopbackPeer && mine >= state.options.maxStreamsPerAddress && oldestMine != nullptr) {
        oldestMine->dismiss();
        --ofMyKind;
    }
    if (ofMyKind >= state.options.maxStreams) {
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
std::string WebSession::changes() {
    WebServer::State::Snapshot now = state.snapshot();
    std::string out;
    if (shownGauge < 0) {
        out = "retry: 1000\n\n";
    }
    if (now.lookVersion != shownLook) {
        shownLook = now.lookVersion;
        out += *now.lookEvent;
    }
    // 0 waiting, 1 connected, 2 connected but silent.
    const int gauge = now.gauge ? (now.gaugeSilent ? 2 : 1) : 0;
    if (gauge != shownGauge) {
        shownGauge = gauge;
        static const char* const kGaugeEvents[] = {"event: gauge\ndata: waiting\n\n",
                                                   "event: gauge\ndata: connected\n\n",
                                                   "event: gauge\ndata: silent\n\n"};
        out += kGaugeEvents[gauge];
    }
    if (now.pageVersion != shownPage && now.pageEvent) {
        shownPage = now.pageVersion;
        out += *now.pageEvent;
    }
    return out;
}

void WebSession::writeChanges() {
    std::string out = changes();
    if (!out.empty()) {
        write(std::make_shared<std::string>(std::move(out)));
    } else if (state.stopping) {
        close();
    }
}

void WebSession::write(std::shared_ptr<std::string> bytes) {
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
void WebSession::watchForClose() {
    stream.socket().async_read_some(asio::buffer(probe),
                                    [self = shared_from_this()](error_code ec, std::size_t) {
                                        if (ec) {
                                            self->close();
                                        } else {
                                            self->watchForClose();
                                        }
                                    });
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

}  // namespace cdu
