#include "cdu/web/web_session.h"

namespace cdu {

namespace {

// Connections past the cap that get the same lingering close; any more are just closed.
constexpr std::size_t kMaxRefusals = 64;

// The network's connections together, of every kind, as many times the strangers' cap: what no
// stranger can reach keeps room for the paired browsers.
constexpr std::size_t kNetworkPerCap = 2;
// Addresses remembered as a paired browser's; a home network has a few.
constexpr std::size_t kMaxPairedAddresses = 64;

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
            tcp::endpoint here = socket.local_endpoint(ec2);
            if (!ec2) {
                arrivedAt(here.address());
            }
            std::string peer = from.to_string();
            const Admission admission = admit(peer, loopbackPeer);
            if (admission == Admission::Refused) {
                refuse(std::move(socket));
            } else {
                error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                if (loopbackPeer) {
                    ++local;
                } else {
                    ++network;
                    ++fromAddress[peer];
                    if (admission == Admission::Stranger) {
                        ++unkeyed;
                        ++unkeyedFrom[peer];
                    }
                }
                std::make_shared<WebSession>(std::move(socket), self, std::move(peer), loopbackPeer,
                                             admission == Admission::Stranger)
                    ->start();
            }
        }
        accept(self);
    });
}

// Whether a new connection gets a place, and as whose. This computer has a share of its own
// that nothing of the network touches, so that its pairing page and Forget button always
// answer. Each address of the network has a budget of connections, paired or not, so that no
// one browser, hostile or broken, takes the places of another; the network all together has a
// cap. A connection counts as a stranger's until its request shows the key, unless a browser of
// its address has shown the key already: strangers have a cap of their own, and at either cap
// an address that holds fewer strangers' places than another takes the oldest place of those
// holding most, so that no number of addresses can crowd out a browser of another. A
// connection of a paired browser's address is never the one displaced.
WebServer::State::Admission WebServer::State::admit(const std::string& peer, bool loopbackPeer) {
    if (loopbackPeer) {
        return local < options.maxConnections ? Admission::Local : Admission::Refused;
    }
    auto all = fromAddress.find(peer);
    if (all != fromAddress.end() && all->second >= options.maxPerAddress) {
        return Admission::Refused;
    }
    const bool paired = pairedAddresses.count(peer) != 0;
    auto strangers = unkeyedFrom.find(peer);
    // A paired browser's address holds no stranger's place: any stranger gives way to it.
    const std::size_t held = paired || strangers == unkeyedFrom.end() ? 0 : strangers->second;
    const bool full = network >= kNetworkPerCap * options.maxConnections ||
                      (!paired && unkeyed >= options.maxConnections);
    if (full && !displaceStranger(held)) {
        return Admission::Refused;
    }
    return paired ? Admission::Paired : Admission::Stranger;
}

// Ends the oldest connection of the strangers of an address that holds more of their places
// than `held`; false when there is none.
bool WebServer::State::displaceStranger(std::size_t held) {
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

void WebServer::State::networkEnded(const std::string& peer) {
    --network;
    auto it = fromAddress.find(peer);
    if (it != fromAddress.end() && --it->second == 0) {
        fromAddress.erase(it);
    }
}

// A browser of this address showed the key: the address's next connections are taken for its
// own, not for strangers'. The newest few addresses are remembered.
void WebServer::State::pairedFrom(const std::string& peer) {
    pairedAddresses[peer] = std::chrono::steady_clock::now();
    if (pairedAddresses.size() > kMaxPairedAddresses) {
        auto oldest = pairedAddresses.begin();
        for (auto it = pairedAddresses.begin(); it != pairedAddresses.end(); ++it) {
            if (it->second < oldest->second) {
                oldest = it;
            }
        }
        pairedAddresses.erase(oldest);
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

// Addresses are taken again this often, and at most this often for a connection to one not
// known: a flood of connections enumerates the interfaces no more than once a second.
constexpr auto kAddressCheck = std::chrono::seconds(5);
constexpr auto kAddressRetake = std::chrono::seconds(1);
// More than any computer has; a bound on what the pairing page and the console list.
constexpr std::size_t kMaxAddresses = 256;

// The machine's addresses now: a change (an address gained or lost) gives the console a new
// pairing address for each, and the pairing page's next code names them.
void WebServer::State::takeAddresses() {
    if (!options.ownAddresses || loopbackOnly) {
        return;
    }
    addressesTaken = std::chrono::steady_clock::now();
    std::vector<std::string> now;
    std::vector<std::string> pair;
    for (const std::string& address : options.ownAddresses()) {
        if (now.size() >= kMaxAddresses) {
            break;
        }
        now.push_back(lowered(address));
        if (!isLoopbackHost(address)) {
            pair.push_back(address);
        }
    }
    addresses = std::move(now);
    // The same addresses in another order are no change.
    std::vector<std::string> before = pairHosts;
    std::vector<std::string> after = pair;
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (after != before) {
        pairHosts = std::move(pair);
        announce();
    }
}

void WebServer::State::watchAddresses(const std::shared_ptr<State>& self) {
    if (!options.ownAddresses || loopbackOnly) {
        return;
    }
    addressTimer.expires_after(kAddressCheck);
    addressTimer.async_wait([this, self](error_code ec) {
        if (ec || stopping) {
            return;
        }
        takeAddresses();
        watchAddresses(self);
    });
}

// A connection came to `local`, one of this computer's addresses by definition: one not known
// yet was gained since the addresses were last taken.
void WebServer::State::arrivedAt(const asio::ip::address& local) {
    if (!options.ownAddresses || loopbackOnly || local.is_loopback()) {
        return;
    }
    asio::ip::address address = local;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    }
    const std::string text = address.to_string();
    if (std::find(pairHosts.begin(), pairHosts.end(), text) != pairHosts.end() ||
        std::chrono::steady_clock::now() - addressesTaken < kAddressRetake) {
        return;
    }
    takeAddresses();
}

}  // namespace cdu
