// The web CDU's server in this process, reached with the HTTP library's client and with raw
// sockets: the key endpoint's vocabulary and limits, what it serves, the event stream.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdu/web_server.h"
#include "platform/net.h"
#include "tests/cdu/cdu_program.h"
#include "tests/cdu/event_stream.h"

namespace {

using namespace std::chrono_literals;
using cdu::KeyResult;
using cdu::Look;
using cdutest::EventStream;

// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// A page in the Airbus layout: the title, three empty fields, then twelve green and twelve white
// cells, each only a colour and "!" with no text. Every cell string brings its own leading colon,
// so after "PAGE:" plus "MENU" come four colons and then the first colour. A colon inside the
// title would shift all the fields behind it.
std::string airbusPage(const std::string& title) {
    return "PAGE:" + title + ":::" + repeat(":#00FF00!", 12) + repeat(":#FFFFFF!", 12);
}

// A server of one look whose key sink records the words and answers as told.
class WebCdu {
  public:
    // Starting in the constructor's body means that the mutex, the word list and the answer
    // already exist when the sink can first use them. A failed start is only recorded here, since
    // a constructor cannot end the test; each test therefore asserts `started` before it goes on.
    explicit WebCdu(Look look, const std::string& host = "127.0.0.1")
        : server(look, [this](const std::string& word) {
              // The lock covers both the list and the answer, which the test's thread reads and
              // changes while the server runs. A word is recorded before the answer is given, so
              // words answered with NoGauge or Busy are in the list too.
              std::lock_guard<std::mutex> lock(m);
              words.push_back(word);
              return answer;
          }) {
        std::string error;
        // Port 0 lets the system pick a free port, so tests do not collide with each other or with
        // a running program. The real number comes from server.port() afterwards.
        started = server.start({host, 0}, error);
        EXPECT_TRUE(started) << error;
    }

    // Connects over loopback even when the server listens on 0.0.0.0. The 20 s limits turn a
    // server that never answers into a failed request instead of a test that hangs.
    std::unique_ptr<httplib::Client> client() {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        c->set_connection_timeout(20s);
        c->set_read_timeout(20s);
        return c;
    }

    // Each call uses a new client and so a new connection. A request that gets no response gives
    // -1, which equals no HTTP status, so the caller's comparison fails plainly. A Host header
    // passed in takes the place of the one the library would fill in.
    int post(const std::string& body, const httplib::Headers& headers = {}) {
        auto result = client()->Post("/key", headers, body, "text/plain");
        return result ? result->status : -1;
    }

    // Returns a copy made under the lock, so the caller can compare it while the sink may still
    // add words.
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(m);
        return words;
    }

    // Holds for the keys that reach the sink from now on, until it is changed again.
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

// One connection of raw bytes, for requests the library's client would not send.
class RawConnection {
  public:
    // The address is resolved first and the connection tried only if that worked; either failure
    // leaves `connected` false for the test to assert. The socket is open in both cases and the
    // destructor closes it.
    explicit RawConnection(uint16_t port) {
        uint32_t loopback = 0;
        socket = platform::openTcpSocket();
        connected = platform::resolveIpv4("127.0.0.1", loopback) &&
                    platform::connectIpv4(socket, loopback, port);
    }
    ~RawConnection() { close(); }

    // Resetting the handle makes a second call harmless, so an explicit close may be followed by
    // the destructor's.
    void close() {
        if (socket != platform::kInvalidSocket) {
            platform::closeSocket(socket);
            socket = platform::kInvalidSocket;
        }
    }

    // True only when the whole text was taken in one call; a partial count or an error gives
    // false.
    bool send(const std::string& bytes) {
        return platform::sendBytes(socket, bytes.data(), bytes.size()) ==
               static_cast<long>(bytes.size());
    }

    // Reads until the text holds `part` or the peer closes, for up to 20 s.
    std::string readUntil(const std::string& part) {
        // The outcome of the wait is not passed on: after a timeout or a close the caller gets
        // whatever text has arrived, possibly none, and must search it itself.
        cdutest::receiveUntil(socket, text, [&part](const std::string& received) {
            return received.find(part) != std::string::npos;
        });
        return text;
    }

    bool connected = false;

  private:
    platform::SocketHandle socket = platform::kInvalidSocket;
    std::string text;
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
        // A refused text is checked for the result alone; nothing is expected of what the address
        // holds then.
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
    // Near misses of the loopback forms: too few or too many parts, an empty part, 256 in the last
    // one, a trailing letter, and a name that merely begins with "localhost". A test of the first
    // characters only would let several of them pass.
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
    // Words are matched exactly, case included: "legs" is a Boeing key and "Legs" is not. INIT is
    // a key on one look and refused on the other. The last Airbus word is built with its length of
    // 2 because the literal alone would end at the zero byte and become "A", a valid key.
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
        // The refused words go first, so one that slipped through would stand at the front of the
        // recorded list and break the comparison below.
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

TEST(CduWebServer, RefusesOversizedAndMalformedRequests) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    // 65 bytes are already answered as too large, not as an unknown word (400), and a body of
    // 200000 bytes gets the same status.
    EXPECT_EQ(web.post(std::string(65, 'A')), 413);
    EXPECT_EQ(web.post(std::string(200000, 'A')), 413);

    // In turn: no HTTP request line, a declared length far beyond the single byte sent, a path of
    // 10000 characters, and a header value of 10000 characters.
    const std::string malformed[] = {
        "NOT HTTP AT ALL\r\n\r\n",
        "POST /key HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 999999999999\r\n\r\nA",
        "GET /" + std::string(10000, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(10000, 'x') + "\r\n\r\n",
    };
    for (const std::string& request : malformed) {
        RawConnection raw(web.server.port());
        ASSERT_TRUE(raw.connected);
        // The result is not checked, because the server may refuse and close before it has taken
        // the whole request.
        raw.send(request);
        std::string answer = raw.readUntil("\r\n\r\n");
        // Either a 4xx or a closed connection: never a page, never a key.
        if (!answer.empty()) {
            // The first ten characters end with the status's first digit, so any 4xx matches.
            EXPECT_EQ(answer.substr(0, 10), "HTTP/1.1 4") << request.substr(0, 60);
        }
    }
    EXPECT_TRUE(web.received().empty());
}

TEST(CduWebServer, ServesOnlyThePageAndItsOwnAssets) {
    WebCdu web(Look::Boeing);
    ASSERT_TRUE(web.started);
    auto client = web.client();
    auto page = client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("data-look=\"boeing\""), std::string::npos);
    EXPECT_NE(page->body.find("cdu.js"), std::string::npos);
    for (const char* path : {"/cdu.js", "/cdu.css"}) {
        auto asset = client->Get(path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->status, 200) << path;
        // The size check catches an asset that is served with status 200 but is empty or a stub.
        EXPECT_GT(asset->body.size(), 100u) << path;
        EXPECT_EQ(asset->get_header_value("X-Content-Type-Options"), "nosniff");
    }
    // Looking for the word alone accepts both text/javascript and application/javascript.
    EXPECT_NE(client->Get("/cdu.js")->get_header_value("Content-Type").find("javascript"),
              std::string::npos);

    // Sent byte for byte: no path leads out of the compiled-in assets.
    for (const char* path : {"/index.html", "/web/cdu.js", "/cdu.js/", "/CDU.JS", "/key",
                             "/../cdu.js", "/%2e%2e/%2e%2e/etc/passwd", "/..%2f..%2fetc%2fpasswd",
                             "//etc/passwd", "/etc/passwd", "/cdu.js%00.html"}) {
        // A new connection for each path puts the status line at the very start of the text read.
        // `/key` is in the list because it takes a POST, not a GET.
        RawConnection raw(web.server.port());
        ASSERT_TRUE(raw.connected);
        raw.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_EQ(raw.readUntil("\r\n").substr(0, 12), "HTTP/1.1 404") << path;
    }
    EXPECT_TRUE(web.received().empty());
}

TEST(CduWebServer, RefusesOtherSitesOnLoopback) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    // The page's own origin holds the port the system picked, so it can be built only after the
    // start.
    const std::string self = "127.0.0.1:" + std::to_string(web.server.port());
    // A name of another site that leads to this computer.
    EXPECT_EQ(web.client()->Get("/", {{"Host", "evil.example:80"}})->status, 403);
    EXPECT_EQ(web.post("A", {{"Host", "evil.example"}}), 403);
    // A page of another site sending a key.
    EXPECT_EQ(web.post("B", {{"Origin", "http://evil.example"}}), 403);
    // Browsers send the origin "null" for pages without one of their own, such as sandboxed
    // frames; it counts as another site.
    EXPECT_EQ(web.post("C", {{"Origin", "null"}}), 403);
    EXPECT_TRUE(web.received().empty());
    // The page itself, by address or by name.
    EXPECT_EQ(web.post("D", {{"Origin", "http://" + self}}), 204);
    // The port in this Host is not the server's, and the request still passes: here the name
    // decides.
    EXPECT_EQ(web.client()->Get("/", {{"Host", "localhost:8080"}})->status, 200);
    EXPECT_EQ(web.received(), std::vector<std::string>{"D"});
}

TEST(CduWebServer, OnAnyAddressTakesEveryHostButNoOtherOrigin) {
    WebCdu web(Look::Airbus, "0.0.0.0");
    ASSERT_TRUE(web.started);
    // A tablet reaches the computer by its network address.
    EXPECT_EQ(web.post("A", {{"Host", "192.168.1.20:3002"}}), 204);
    EXPECT_EQ(
        web.post("B", {{"Host", "192.168.1.20:3002"}, {"Origin", "http://192.168.1.20:3002"}}),
        204);
    // The Host is accepted as in the two requests above, so the 403 comes from the Origin, which
    // does not match it.
    EXPECT_EQ(web.post("C", {{"Host", "192.168.1.20:3002"}, {"Origin", "http://evil.example"}}),
              403);
    EXPECT_EQ(web.received(), (std::vector<std::string>{"A", "B"}));
}

TEST(CduWebServer, TellsWhyAKeyWasNotSent) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    web.answerWith(KeyResult::NoGauge);
    auto answer = web.client()->Post("/key", "A", "text/plain");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->body, "the gauge is not connected\n");
    // Both refusals have status 503, so only the body tells the user which one it was.
    web.answerWith(KeyResult::Busy);
    answer = web.client()->Post("/key", "A", "text/plain");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->body, "too many keys waiting\n");
    // The sink would still answer Busy, yet the reply is about the vocabulary: a word is checked
    // before it is offered to the gauge.
    answer = web.client()->Post("/key", "BOGUS", "text/plain");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "not a key of the Airbus CDU\n");
}

TEST(CduWebServer, StreamStartsWithTheCurrentPageAndFollowsEveryChange) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    // All of this happens before any browser connects, so the stream has to supply the state on
    // its own when it opens.
    web.server.gaugeConnected(true);
    web.server.showPage(airbusPage("MENU"));
    web.server.showPage(airbusPage("INIT"));

    EventStream first(web.server.port());
    std::size_t at = first.waitFor("event: gauge\ndata: connected\n\n");
    ASSERT_NE(at, std::string::npos) << first.received();
    // Searching from `at` demands the order: the page must come after the gauge's state.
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
    // The first and the last hit being the same means exactly one page event after `at`, the one
    // for DATA.
    EXPECT_EQ(first.received().substr(at).find("event: page"),
              first.received().substr(at).rfind("event: page"));

    // A second browser starts where the first one is, and both see what follows.
    EventStream second(web.server.port());
    ASSERT_NE(second.waitFor("\"text\":\"DATA\""), std::string::npos) << second.received();
    web.server.gaugeConnected(false);
    // The second stream needs no start position: it opened while the gauge was connected, so
    // "waiting" can only come from the hang-up.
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
        browsers.push_back(std::make_unique<EventStream>(web.server.port()));
        // Waiting here makes sure that each stream is open and has had its first page before the
        // burst begins. The position is kept so that the last check looks only at what came later.
        shown.push_back(browsers.back()->waitFor("\"text\":\"MENU\""));
        ASSERT_NE(shown.back(), std::string::npos) << browsers.back()->received();
    }
    // Pages up to the hang-up keep the streams writing when the stop comes.
    for (int i = 0; i < 300; ++i) {
        web.server.showPage(airbusPage("PAGE " + std::to_string(i)));
    }
    // The order is the point of the test: the new state is set first, and the stop must not cut
    // off the streams that have yet to send it.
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
    RawConnection stalled(web.server.port());
    ASSERT_TRUE(stalled.connected);
    stalled.send("GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Only the response's head is awaited; from here on this connection is left open and never
    // read.
    ASSERT_NE(stalled.readUntil("\r\n\r\n").find("200 OK"), std::string::npos);
    // Megabytes of pages, far more than the socket buffers hold, to a browser that reads none.
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    // The pages come from a thread of their own so that a showPage that blocks shows up as a
    // missed deadline in the wait below.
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
        // The predicate also covers a thread that finished before the wait began. EXPECT is used
        // because leaving the test here with the thread unjoined would end the whole program.
        EXPECT_TRUE(done.wait_for(lock, 60s, [&] { return finished; }));
    }
    gauge.join();
    // A browser that reads gets the newest page.
    EventStream reader(web.server.port());
    // The loop's last index is 2999, so this text belongs to the final page alone.
    EXPECT_NE(reader.waitFor("XXXXXXXXXXXXXXXXXXXX2999"), std::string::npos);
}

TEST(CduWebServer, BrowsersThatGoAwayGiveTheirPlaceBack) {
    WebCdu web(Look::Airbus);
    ASSERT_TRUE(web.started);
    const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::vector<std::unique_ptr<RawConnection>> browsers;
    // The limit is found by trying: streams are opened and kept until one is answered with 503.
    // The cap of 1000 ends the test if no limit exists.
    for (;;) {
        auto browser = std::make_unique<RawConnection>(web.server.port());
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
    // Destroying the connections closes their sockets, with no other word to the server.
    browsers.clear();
    // The server notices a closed stream when it next writes to it.
    auto until = std::chrono::steady_clock::now() + 30s;
    bool admitted = false;
    for (int i = 0; !admitted && std::chrono::steady_clock::now() < until; ++i) {
        // Every round shows a page with a new title, so the streams have something to write. One
        // round may not be enough, since a first write to a closed connection can still succeed,
        // hence the retries for up to 30 s.
        web.server.showPage(airbusPage("PAGE " + std::to_string(i)));
        RawConnection browser(web.server.port());
        browser.send(request);
        admitted = browser.readUntil("\r\n\r\n").find("200 OK") != std::string::npos;
        if (!admitted) {
            std::this_thread::sleep_for(100ms);
        }
    }
    EXPECT_TRUE(admitted);
}

}  // namespace
