#include "cdu/web/web_session.h"

namespace cdu {

namespace {

// Connections past the cap that get the same lingering close; any more are just closed.
constexpr std::size_t kMaxRefusals = 64;

// All connections together, of every kind: what no stranger can reach keeps room for the
// paired browsers.
constexpr std::size_t kSessionsPerCap = 3;

}  // namespace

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

}  // namespace cdu
