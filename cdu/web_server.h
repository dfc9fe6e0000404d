// The web face of the CDU stand-in: serves the CDU page of one look, streams every page
// message of the gauge to the browsers as server-sent events and takes the keys they press.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cdu/page_view.h"
#include "cdu/web_address.h"

namespace cdu {

// What became of a key word a browser sent.
enum class KeyResult { Queued, NoGauge, Busy };

class WebServer {
  public:
    // Called from the server's threads with a word of the look's vocabulary; must not block.
    using KeySink = std::function<KeyResult(const std::string& word)>;

    WebServer(Look look, KeySink sink);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and serves in threads of its own; false with the reason when it cannot.
    bool start(const WebAddress& address, std::string& error);
    // The port in use once started.
    uint16_t port() const;
    // Ends every event stream and the server. Also done by the destructor.
    void stop();

    // A page message from the gauge: every browser shows it. Never waits for a browser.
    void showPage(std::string_view message);
    // Whether the gauge is connected: the browsers show it; keys are refused while it is not.
    void gaugeConnected(bool connected);

  private:
    struct State;
    std::shared_ptr<State> state;
};

}  // namespace cdu
