// Builds without the HTTP library (the Windows cross build): tavisk-cdu says it has no web CDU.
#include "cdu/web_server.h"

namespace cdu {

struct WebServer::State {};

WebServer::WebServer(Look, KeySink) {}
WebServer::~WebServer() = default;

bool WebServer::start(const WebAddress&, std::string& error) {
    error = "this build of tavisk-cdu has no web CDU";
    return false;
}

uint16_t WebServer::port() const {
    return 0;
}

void WebServer::stop() {}
void WebServer::showPage(std::string_view) {}
void WebServer::gaugeConnected(bool) {}

}  // namespace cdu
