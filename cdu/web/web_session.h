// One connection of the web server. Its members live with their concern: reading, routing and
// answering in web_session.cpp, the event stream in web_events.cpp, the pairing routes in
// web_pair_routes.cpp. Not for use beyond cdu/web.
#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cdu/web/web_state.h"

namespace cdu {

namespace beast = boost::beast;
namespace http = beast::http;

// One connection: reads requests under a deadline and answers them, or becomes an event stream.
class WebSession : public std::enable_shared_from_this<WebSession> {
  public:
    // `stranger`: counted among the connections without the key until its request shows it.
    WebSession(tcp::socket socket, const std::shared_ptr<WebServer::State>& server,
               std::string peer, bool loopbackPeer, bool stranger);
    ~WebSession();

    void start() { readRequest(); }

    const std::string& address() const { return peer; }
    bool fromLoopback() const { return loopbackPeer; }
    bool withoutKey() const { return counted; }
    std::chrono::system_clock::time_point connectedSince() const { return since; }
    std::chrono::steady_clock::time_point acceptedAt() const { return accepted; }
    // Closed by the server, the session not yet gone.
    bool ended() const { return closed; }

    void dismiss();
    void stopping();
    void abort();
    void changed();
    void beat();

  private:
    using Parser = http::request_parser<http::string_body>;

    // web_session.cpp
    void readRequest();
    void onRequest(error_code ec);
    void handle(const http::request<http::string_body>& req);
    void json(const std::string& body, bool keepAlive);
    void uncount();
    void release();
    void key(const std::string& word, bool keepAlive);
    bool browserGone();
    void answer(int status, const char* reason, bool keepAlive);
    void notice(int status, std::string_view title,
                std::initializer_list<std::string_view> paragraphs, bool keepAlive);
    void respond(int status, std::string_view contentType, std::string_view body, bool keepAlive);
    void headersTooLarge();
    void send(std::string text, bool keepAlive);
    void linger();
    void drain();
    void close();

    // web_pair_routes.cpp
    std::string pairCookie() const;
    void pair(std::string_view code, Pairing pairing, bool keepAlive);
    bool pairingPageAllowed(std::string_view host, bool forPerson, bool keepAlive);
    void pairPage(const http::request<http::string_body>& req, std::string_view path,
                  std::string_view query, std::string_view host, bool keepAlive);

    // web_events.cpp
    void becomeStream();
    std::string changes();
    void writeChanges();
    void write(std::shared_ptr<std::string> bytes);
    void watchForClose();

    std::shared_ptr<WebServer::State> server;  // the server outlives its sessions
    WebServer::State& state;
    beast::tcp_stream stream;
    beast::flat_buffer buffer{kMaxHeaderBytes + 1024};
    std::optional<Parser> parser;
    asio::steady_timer writeTimer;
    char probe[4096];
    std::size_t drained = 0;
    bool isStream = false;
    bool closed = false;
    bool writing = false;
    bool wroteSinceBeat = false;
    uint64_t shownPage = 0;
    int shownGauge = -1;
    uint64_t shownLook = 0;
    const std::string peer;
    const bool loopbackPeer;
    bool counted;    // among the connections of the network without a valid key
    bool inNetwork;  // among the connections of the network
    const std::chrono::system_clock::time_point since;
    const std::chrono::steady_clock::time_point accepted;
};

}  // namespace cdu
