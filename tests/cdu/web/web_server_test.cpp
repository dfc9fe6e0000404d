// The web CDU's server in this process, reached over plain sockets: the key endpoint's
// vocabulary and limits, what it serves, the event stream, pairing, and hostile clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdu/web/web_assets.h"
#include "cdu/web/web_server.h"
#include "platform/net.h"
#include "tests/cdu/page_messages.h"
#include "tests/cdu/web/hostile_clients.h"
#include "tests/cdu/web/http_client.h"

namespace {

using namespace std::chrono_literals;
using cdu::KeyResult;
using cdu::Look;
using cdutest::airbusPage;
using cdutest::EventStream;
using cdutest::Headers;
using cdutest::HttpAnswer;
using cdutest::RawConnection;
using cdutest::repeat;

// A server of one look whose key sink records the words and answers as told.
class WebCdu {
  public:
    explicit WebCdu(Look look, const std::string& host = "127.0.0.1", cdu::WebOptions options = {})
        : server(
              look,
              [this](const std::string& word, const std::string&) {
                  std::lock_guard<std::mutex> lock(m);
                  words.push_back(word);
                  return answer;
              },
              std::move(options)) {
        std::string error;
        started = server.start({host, 0}, error);
        EXPECT_TRUE(started) << error;
    }

    int port() const { return server.port(); }

    HttpAnswer get(const std::string& target, const Headers& headers = {}) {
        return cdutest::httpRequest(port(), "GET", target, headers);
    }

    int post(const std::string& body, const Headers& headers = {}) {
        return cdutest::post(port(), body, headers).status;
    }

    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(m);
        return words;
    }

    void answerWith(KeyResult result) {
        std::lock_guard<std::mutex> lock(m);
        answer = result;
    }

    cdu::WebServer server;
    bool started = false;

  private:
    std::mutex m;
    std::vector<std::string> words;
    KeyResult answer = KeyResult::Queued;
};

TEST(CduWebAddress, ReadsAddressAndPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"8080", true, "127.0.0.1", 8080},
        {"0", true, "127.0.0.1", 0},
        {"127.0.0.1:3002", true, "127.0.0.1", 3002},
        {"0.0.0.0:65535", true, "0.0.0.0", 65535},
        {"localhost:80", true, "localhost", 80},
        {"cdu-host.example:1", true, "cdu-host.example", 1},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"8080:", false, "", 0},
        {"65536", false, "", 0},
        {"123456", false, "", 0},
        {"-1", false, "", 0},
        {"80a", false, "", 0},
        {"host name:80", false, "", 0},
        {"-host:80", false, "", 0},
        {"a/b:80", false, "", 0},
    };
    for (const Case& c : cases) {
        cdu::WebAddress address;
        ASSERT_EQ(cdu::parseWebAddress(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address.host, c.host) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
        }
    }
}

TEST(CduWebAddress, KnowsWhatOnlyThisComputerReaches) {
    for (const char* host :
         {"127.0.0.1", "127.1.2.3", "127.255.255.255", "localhost", "::1", "[::1]"}) {
        EXPECT_TRUE(cdu::isLoopbackHost(host)) << host;
    }
    for (const char* host :
         {"0.0.0.0", "192.168.1.20", "10.0.0.1", "128.0.0.1", "127.0.0", "127.0.0.256",
          "127.0.0.1.5", "127..0.1", "localhost.example", "evil.example", "127.0.0.1x", ""}) {
        EXPECT_FALSE(cdu::isLoopbackHost(host)) << host;
    }
}

TEST(CduWebServer, SendsOnlyTheKeyWordsOfItsLook) {
    struct Case {
        Look look;
        std::vector<std::string> keys;
        std::vector<std::string> refused;
    };
    const Case cases[] = {
        {Look::Airbus,
         {"DATA", "K", "7", ".", "space", "slash", "clear", "lsk1", "rsk6", "FPLN", "RADNAV",
          "AIRPORT", "UP", "DOWN", "DIR", "INIT", "MENU"},
         {"BOGUS", "initref", "del", "k", "lsk7", "rsk0", "", "req_page", "btnA_DATA", "DATA\n",
          "DATA DATA", std::string("A\0", 2)}},
        {Look::Boeing,
         {"initref", "legs", "rte", "deparr", "prog", "menu", "next", "prev", "del", "clear", "B",
          "lsk3"},
         {"INIT", "DATA", "UP", "Legs", "lsk", "next1", "\xFF"}},
    };
    for (const Case& c : cases) {
        WebCdu web(c.look);
        ASSERT_TRUE(web.started);
        for (const std::string& word : c.refused) {
            EXPECT_EQ(web.post(word), 400) << word;
        }
        for (const std::string& word : c.keys) {
            EXPECT_EQ(web.post(word), 204) << word;
        }
        // Refused words never reach the gauge; the others do, in the order pressed.
        EXPECT_EQ(web.received(), c.keys);
    }
}

TEST(CduWebServer, ServesOnlyThePageAndItsOwnAssets) {
    WebCdu web(Look::Boeing);
    ASSERT_TRUE(web.started);
    HttpAnswer page = web.get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page.body.find("data-look=\"boeing\""), std::string::npos);
    EXPECT_NE(page.body.find("cdu.js"), std::string::npos);
    EXPECT_NE(page.header("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
    // Every compiled-in asset by its path, with the type its table gives.
    for (const char* path : {"/cdu.js", "/cdu.css"}) {
        HttpAnswer asset = web.get(path);
        EXPECT_EQ(asset.status, 200) << path;
        EXPECT_EQ(asset.body, cdu::findWebAsset(path)->text()) << path;
        EXPECT_EQ(asset.header("Content-Type"), cdu::findWebAsset(path)->contentType) << path;
        EXPECT_EQ(asset.header("X-Content-Type-Options"), "nosniff");
    }
    // A HEAD has the length but no body.
    HttpAnswer head = cdutest::httpRequest(web.port(), "HEAD", "/cdu.js");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("Content-Length"), std::to_string(cdu::findWebAsset("/cdu.js")->size));
    EXPECT_TRUE(head.body.empty());

    // Sent byte for byte: no path leads out of the compiled-in assets.
    for (const char* path : {"/index.html", "/web/cdu.js", "/cdu.js/", "/CDU.JS", "/../cdu.js",
                             "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd", "//etc/passwd",
                             "/etc/passwd", "/cdu.js%00.html"}) {
        EXPECT_EQ(web.get(path).status, 404) << path;
    }
    EXPECT_EQ(web.get("/key").status, 405);
    EXPECT_EQ(cdutest::httpRequest(web.port(), "DELETE", "/").status, 405);
    EXPECT_TRUE(web.received().empty());
}

TEST(CduWebServer, AnswersSeveralRequestsOnOneConnection) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    RawConnection browser(web.port());
    ASSERT_TRUE(browser.connected);
    // Two keys sent at once, kept alive: both answered, in order, on the same connection.
    ASSERT_TRUE(browser.send(cdutest::requestText(web.port(), "POST", "/key", {}, "A", true) +
                             cdutest::requestText(web.port(), "POST", "/key", {}, "B", true)));
    std::string answers = browser.readUntil("\r\n\r\nHTTP/1.1 204");
    EXPECT_EQ(answers.substr(0, 12), "HTTP/1.1 204") << answers;
    EXPECT_NE(answers.find("\r\n\r\nHTTP/1.1 204"), std::string::npos) << answers;
    EXPECT_EQ(web.received(), (std::vector<std::string>{"A", "B"}));
}

// A key whose browser gave up (closed its connection) before a held-up server read it is not
// queued: the server's thread is held in the sink by a first key, as a stopped tavisk-cdu is.
TEST(CduWebServer, AKeyWhoseBrowserGaveUpIsNotQueued) {
    std::mutex m;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    std::vector<std::string> words;
    cdu::WebServer server(Look::Airbus, [&](const std::string& word, const std::string&) {
        std::unique_lock<std::mutex> lock(m);
        words.push_back(word);
        if (word == "A") {
            held = true;
            changed.notify_all();
            changed.wait_for(lock, 20s, [&] { return release; });
        }
        return KeyResult::Queued;
    });
    std::string error;
    ASSERT_TRUE(server.start({"127.0.0.1", 0}, error)) << error;
    const int port = server.port();
    std::thread first([&] { EXPECT_EQ(cdutest::post(port, "A").status, 204); });
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return held; }));
    }
    {
        cdutest::RawConnection gaveUp(port);
        ASSERT_TRUE(gaveUp.send(cdutest::requestText(port, "POST", "/key", {}, "B")));
    }  // closed before the server could read it
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
        changed.notify_all();
    }
    first.join();
    EXPECT_EQ(cdutest::post(port, "C").status, 204);
    std::this_thread::sleep_for(300ms);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(words, (std::vector<std::string>{"A", "C"}));
}

TEST(CduWebServer, RefusesOtherSitesOnLoopback) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    const std::string self = "127.0.0.1:" + std::to_string(web.port());
    // A name of another site that leads to this computer.
    EXPECT_EQ(web.get("/", {{"Host", "evil.example:80"}}).status, 403);
    EXPECT_EQ(web.post("A", {{"Host", "evil.example"}}), 403);
    EXPECT_EQ(web.get("/events", {{"Host", "evil.example"}}).status, 403);
    // A page of another site sending a key.
    EXPECT_EQ(web.post("B", {{"Origin", "http://evil.example"}}), 403);
    EXPECT_EQ(web.post("C", {{"Origin", "null"}}), 403);
    EXPECT_TRUE(web.received().empty());
    // The page itself, by address or by name; no key on loopback.
    EXPECT_EQ(web.post("D", {{"Origin", "http://" + self}}), 204);
    EXPECT_EQ(web.get("/", {{"Host", "localhost:8080"}}).status, 200);
    EXPECT_EQ(web.received(), std::vector<std::string>{"D"});
}

TEST(CduWebServer, AnswersWhereABrowserStandsWithPairing) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    // A server of loopback alone needs no key: every browser is this computer's.
    const std::string cookie = "tavisk_pair_" + std::to_string(web.port()) + "=00";
    for (const Headers& headers : {Headers{}, Headers{{"Cookie", cookie}}}) {
        HttpAnswer status = web.get("/status", headers);
        EXPECT_EQ(status.status, 200);
        EXPECT_EQ(status.body, "{\"pairing\":\"local\"}");
        EXPECT_EQ(status.header("Content-Type"), "application/json");
        EXPECT_EQ(status.header("Cache-Control"), "no-store");
    }
    // Only to a browser that passes the Host and Origin checks.
    EXPECT_EQ(web.get("/status", {{"Host", "evil.example"}}).status, 403);
    EXPECT_EQ(web.get("/status", {{"Origin", "http://evil.example"}}).status, 403);
    EXPECT_EQ(cdutest::httpRequest(web.port(), "POST", "/status").status, 405);
}

TEST(CduWebServer, RefusesARequestWithTwoHosts) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    const std::string self = "127.0.0.1:" + std::to_string(web.port());
    for (const char* path : {"/", "/status", "/events"}) {
        // The first names this computer, the second another site: which one counts is not
        // left to chance.
        HttpAnswer answer = web.get(path, {{"Host", self}, {"Host", "evil.example"}});
        EXPECT_EQ(answer.status, 400) << path;
        answer = web.get(path, {{"Host", self}, {"Host", self}});
        EXPECT_EQ(answer.status, 400) << path;
    }
    EXPECT_EQ(web.post("A", {{"Host", self}, {"Host", self}}), 400);
    EXPECT_TRUE(web.received().empty());
    EXPECT_EQ(web.get("/", {{"Host", self}}).status, 200);
}

TEST(CduWebServer, TellsWhyAKeyWasNotSent) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    web.answerWith(KeyResult::NoGauge);
    HttpAnswer answer = cdutest::post(web.port(), "A");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, "the gauge is not connected\n");
    web.answerWith(KeyResult::Busy);
    answer = cdutest::post(web.port(), "A");
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body, "too many keys waiting\n");
    answer = cdutest::post(web.port(), "BOGUS");
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(answer.body, "not a key of the Airbus CDU\n");
}

TEST(CduWebServer, StreamStartsWithTheCurrentPageAndFollowsEveryChange) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    web.server.gaugeConnected(true);
    web.server.showPage(airbusPage("MENU"));
    web.server.showPage(airbusPage("INIT"));

    EventStream first(web.port());
    std::size_t at = first.waitFor("event: gauge\ndata: connected\n\n");
    ASSERT_NE(at, std::string::npos) << first.received();
    at = first.waitFor(
        "event: page\ndata: {\"rows\":[{\"small\":false,\"runs\":[{\"x\":10,"
        "\"text\":\"INIT\"",
        at);
    ASSERT_NE(at, std::string::npos) << first.received();
    EXPECT_EQ(first.received().find("MENU"), std::string::npos);  // only the current page

    // A message of the other look is no page here; the next page follows it.
    web.server.showPage("PAGE:IDENT:1/1:" + repeat(":", 29));
    web.server.showPage(airbusPage("DATA"));
    std::size_t data = first.waitFor("\"text\":\"DATA\"", at);
    ASSERT_NE(data, std::string::npos) << first.received();
    EXPECT_EQ(first.received().substr(at).find("IDENT"), std::string::npos);
    EXPECT_EQ(first.received().substr(at).find("event: page"),
              first.received().substr(at).rfind("event: page"));

    // A second browser starts where the first one is, and both see what follows.
    EventStream second(web.port());
    ASSERT_NE(second.waitFor("\"text\":\"DATA\""), std::string::npos) << second.received();
    web.server.gaugeConnected(false);
    EXPECT_NE(first.waitFor("event: gauge\ndata: waiting\n\n", data), std::string::npos);
    EXPECT_NE(second.waitFor("event: gauge\ndata: waiting\n\n"), std::string::npos);
}

// The program stops its server right after the gauge hangs up: every browser still learns of
// it, also one whose stream is between two writes when the stop comes.
TEST(CduWebServer, AStopRightAfterTheHangUpStillReachesEveryBrowser) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    web.server.gaugeConnected(true);
    web.server.showPage(airbusPage("MENU"));
    std::vector<std::unique_ptr<EventStream>> browsers;
    std::vector<std::size_t> shown;
    for (int i = 0; i < 16; ++i) {
        browsers.push_back(std::make_unique<EventStream>(web.port()));
        shown.push_back(browsers.back()->waitFor("\"text\":\"MENU\""));
        ASSERT_NE(shown.back(), std::string::npos) << browsers.back()->received();
    }
    // Pages up to the hang-up keep the streams writing when the stop comes.
    for (int i = 0; i < 300; ++i) {
        web.server.showPage(airbusPage("PAGE " + std::to_string(i)));
    }
    web.server.gaugeConnected(false);
    web.server.stop();
    for (std::size_t i = 0; i < browsers.size(); ++i) {
        EXPECT_NE(browsers[i]->waitFor("event: gauge\ndata: waiting\n\n", shown[i]),
                  std::string::npos)
            << "browser " << i << ": " << browsers[i]->received();
    }
}

TEST(CduWebServer, ABrowserThatStopsReadingNeverHoldsThePagesUp) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    RawConnection stalled(web.port());
    ASSERT_TRUE(stalled.connected);
    stalled.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_NE(stalled.readUntil("\r\n\r\n").find("200 OK"), std::string::npos);
    // Megabytes of pages, far more than the socket buffers hold, to a browser that reads none.
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    std::thread gauge([&] {
        std::string long_text(20, 'X');
        for (int i = 0; i < 3000; ++i) {
            web.server.showPage(airbusPage(long_text + std::to_string(i)));
        }
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        done.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(m);
        EXPECT_TRUE(done.wait_for(lock, 60s, [&] { return finished; }));
    }
    gauge.join();
    // A browser that reads gets the newest page.
    EventStream reader(web.port());
    EXPECT_NE(reader.waitFor("XXXXXXXXXXXXXXXXXXXX2999"), std::string::npos);
}

TEST(CduWebServer, BrowsersThatGoAwayGiveTheirPlaceBack) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> browsers;
    for (;;) {
        auto browser = std::make_unique<RawConnection>(web.port());
        ASSERT_TRUE(browser->connected);
        browser->send(request);
        std::string head = browser->readUntil("\r\n\r\n");
        if (head.find("503") != std::string::npos) {
            break;
        }
        ASSERT_NE(head.find("200 OK"), std::string::npos) << head;
        browsers.push_back(std::move(browser));
        ASSERT_LE(browsers.size(), 1000u) << "no limit on event streams";
    }
    ASSERT_GE(browsers.size(), 8u);
    browsers.clear();
    // The server notices a closed stream when it next writes to it.
    auto until = std::chrono::steady_clock::now() + 30s;
    bool admitted = false;
    for (int i = 0; !admitted && std::chrono::steady_clock::now() < until; ++i) {
        web.server.showPage(airbusPage("PAGE " + std::to_string(i)));
        RawConnection browser(web.port());
        browser.send(request);
        admitted = browser.readUntil("\r\n\r\n").find("200 OK") != std::string::npos;
        if (!admitted) {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_TRUE(admitted);
}

}  // namespace

namespace {

TEST(CduWebServer, RefusesHostileClients) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    for (const cdutest::Attack& a : cdutest::hostileClients(web.port())) {
        int status = cdutest::attack(web.port(), a);
        EXPECT_NE(std::find(a.answers.begin(), a.answers.end(), status), a.answers.end())
            << a.name << ": " << status;
    }
    // None of them reached the gauge, and the server still serves.
    EXPECT_TRUE(web.received().empty());
    EXPECT_EQ(web.post("A"), 204);
}

// A cookie jar that another service of this address filled puts every request over the limit:
// the browser shows a page that says what happened and what to do.
TEST(CduWebServer, HeadersOverTheLimitGetAPageThatSaysWhy) {
    WebCdu web(Look::Airbus);
    std::string jar;
    for (int i = 0; jar.size() < 20 * 1024; ++i) {
        jar += "filler" + std::to_string(i) + "=" + std::string(100, 'x') + "; ";
    }
    std::vector<Headers> tooMuch = {{{"Cookie", jar}}};
    Headers lines;
    for (int i = 0; i < 150; ++i) {
        lines.push_back({"Cookie", "c" + std::to_string(i) + "=1"});
    }
    tooMuch.push_back(lines);
    for (const Headers& headers : tooMuch) {
        HttpAnswer answer = web.get("/", headers);
        EXPECT_EQ(answer.status, 431);
        EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(answer.body.find("<title>Request too large - tavisk-cdu</title>"),
                  std::string::npos)
            << answer.body;
        EXPECT_NE(answer.body.find("cookies are not bound to a port"), std::string::npos);
        EXPECT_NE(answer.body.find("Delete this site's cookies"), std::string::npos);
    }
}

TEST(CduWebServer, SlowClientsNeitherHoldOthersUpNorStayForever) {
    cdu::WebOptions options;
    options.deadline = 1500ms;
    WebCdu web(Look::Airbus, "127.0.0.1", options);
    ASSERT_TRUE(web.started);
    // Half-sent requests that trickle on: no answer is due to any of them yet.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 150; ++i) {
        slow.push_back(std::make_unique<RawConnection>(web.port()));
        ASSERT_TRUE(slow.back()->connected);
        slow.back()->send("GET / HTTP/1.1\r\nHo");
    }
    // A browser is served among them.
    EXPECT_EQ(web.get("/").status, 200);
    // A client that keeps sending a byte now and then is still cut off at the deadline.
    bool closed = false;
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!closed && std::chrono::steady_clock::now() < until) {
        slow.front()->send("s");
        closed = slow.front()->readableWithin(200) && slow.front()->readAll().empty();
    }
    EXPECT_TRUE(closed);
    // So is every other of them.
    for (auto& client : slow) {
        EXPECT_TRUE(client->readableWithin(20000));
        EXPECT_EQ(client->readAll(), "");
    }
}

TEST(CduWebServer, AnswersBusyPastItsConnectionCap) {
    cdu::WebOptions options;
    options.maxConnections = 20;
    options.deadline = 60s;
    WebCdu web(Look::Airbus, "127.0.0.1", options);
    ASSERT_TRUE(web.started);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawConnection>(web.port()));
        ASSERT_TRUE(idle.back()->connected);
    }
    HttpAnswer refused = web.get("/");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "too many connections\n");
    // Places given back are taken again.
    idle.resize(10);
    bool served = false;
    auto until = std::chrono::steady_clock::now() + 20s;
    while (!served && std::chrono::steady_clock::now() < until) {
        served = web.get("/").status == 200;
    }
    EXPECT_TRUE(served);
}

}  // namespace
