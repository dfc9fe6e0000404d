// The web face of the CDU server: serves the CDU page, streams every page message of the gauge
// to the browsers as server-sent events and takes the keys they press. The look is the one it
// was started with, or else the one the gauge's pages have; the browsers are told the look and a
// gauge of the other look. One thread runs every connection as an asynchronous state machine:
// no client holds a thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cdu/page_view.h"
#include "cdu/web/web_address.h"

namespace cdu {

// What became of a key word a browser sent.
// OtherLook: the gauge has the other look than the one the word was checked against.
// Silent: the gauge is connected but answers no page request (its simulator frozen).
enum class KeyResult { Queued, NoGauge, Busy, OtherLook, Silent };

// The key that forgetting every tablet made: empty when there was no randomness for one;
// `lasting` when it is kept for the next start, so that the old key pairs nothing again.
struct NewPairKey {
    std::string key;
    bool lasting = false;
};

struct WebOptions {
    // The lasting pairing key that a browser beyond loopback must hold in its cookie; empty
    // only for a server that listens on loopback alone. Browsers get it through a pairing
    // address that carries a single-use code.
    std::string pairKey;
    // Host names besides the loopback ones a browser may reach the server by (the machine's own
    // addresses and names) once it listens beyond loopback.
    std::vector<std::string> ownHosts;
    // The network addresses that pairing addresses name (the machine's own, not loopback).
    std::vector<std::string> pairHosts;
    // On every address: the machine's IPv4 addresses now (loopback ones among them). They are
    // taken again every few seconds and when a connection comes to an address not known, so
    // that one gained after the start (Wi-Fi joined later, a new lease) is offered by the
    // pairing page and the console and is answered. Called on the server's thread.
    std::function<std::vector<std::string>()> ownAddresses;
    // Makes and keeps a new key when the pairing page forgets every tablet; called on the
    // server's thread. Without it the new key lasts as long as the server.
    std::function<NewPairKey()> forgetTablets;
    // Shows the console's pairing addresses: at start and after one was used or forgotten.
    // Called on the server's thread (at start, on the thread that starts it).
    std::function<void(const std::vector<std::string>& addresses)> announce;
    // Connections without a valid key from addresses of the network all together (the
    // network's of every kind: twice that), and of any kind from any one address of the
    // network; loopback has a cap of its own of the same size, so that no stranger and no
    // paired browser can crowd out this computer, and no browser another.
    std::size_t maxConnections = 512;
    std::size_t maxPerAddress = 32;
    // Event streams of the network, and of loopback, each; of any one address of the network.
    std::size_t maxStreams = 32;
    std::size_t maxStreamsPerAddress = 4;
    // A whole request (and each write of an event stream) must be done within this time.
    std::chrono::milliseconds deadline{5000};
};

class WebServer {
  public:
    // Called on the server's thread with a word of the look's vocabulary and the address of the
    // browser that sent it (so that each browser's keys can wait in a share of their own);
    // must not block.
    using KeySink = std::function<KeyResult(const std::string& word, const std::string& browser)>;

    // `look` forces the look; without it the look is taken from the gauge's pages.
    WebServer(std::optional<Look> look, KeySink sink, WebOptions options = {});
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and serves on a thread of its own; false with the reason when it cannot. Beyond
    // loopback it refuses to start without a pairing key.
    bool start(const WebAddress& address, std::string& error);
    // The port in use once started.
    uint16_t port() const;
    // Ends every event stream and the server. Also done by the destructor.
    void stop();

    // A page message from the gauge: every browser shows it, unless it is a page of the other
    // look than the one forced, which the browsers are told instead. Never waits for a browser.
    void showPage(std::string_view message);
    // Whether the gauge is connected: the browsers show it; keys are refused while it is not.
    // A gauge that goes takes its look with it; the next one tells its own.
    void gaugeConnected(bool connected);
    // The connected gauge stopped answering (its screen may be stale), or answers again; the
    // browsers mark the screen stale meanwhile. A gauge that goes is no longer silent.
    void gaugeSilent(bool silent);
    // No gauge has come within the wait after the start: the browsers give the console's advice
    // (reload the aircraft, or the gauge's Reconnect setting) until one does.
    void noGaugeSinceStart();

  private:
    friend class WebSession;
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace cdu
