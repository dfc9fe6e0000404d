// The link over real loopback TCP: connecting and retrying, page traffic, "req_page", keys in
// one chunk, a server that closes, and destruction in every state of the receive thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "gauge/log.h"
#include "serverlink/look_socket.h"
#include "tests/serverlink/link_support.h"
#include "tests/support/log_capture.h"
#include "textutil/bounded.h"

namespace {

using namespace std::chrono_literals;
using linktest::ActiveFmc;
using linktest::field;
using linktest::RecordingAirbus;
using linktest::RecordingBoeing;
using linktest::TestServer;
using linktest::tick;
using linktest::waitFor;
using Clock = std::chrono::steady_clock;

template <typename Link>
std::unique_ptr<Link> connectedLink(TestServer& server) {
    auto link = std::make_unique<Link>(server.port);
    EXPECT_TRUE(link->created);
    EXPECT_TRUE(server.accept());
    EXPECT_TRUE(waitFor([&] { return link->connected.load(); }));
    return link;
}

// Marks each "req_page" as it reaches the link, before the link pauses for it.
class WatchedAirbus : public serverlink::AirbusSocket {
  public:
    explicit WatchedAirbus(uint16_t port) : AirbusSocket(port) {}
    ~WatchedAirbus() override { stop(); }
    void onReceive(const char* text) override {
        if (std::string(text).rfind("req_page", 0) == 0) {
            pageRequests++;
        } else {
            keys++;
        }
        AirbusSocket::onReceive(text);
    }
    std::atomic<int> pageRequests{0};
    std::atomic<int> keys{0};
};

TEST(LinkTraffic, ChangedPagesOnlyAndPageRequestForcesOne) {
    TestServer server;
    ASSERT_TRUE(server.listening());
    RecordingAirbus fmc;
    textutil::copyText(fmc.title, "MENU");
    ActiveFmc active(&fmc);
    auto link = connectedLink<WatchedAirbus>(server);

    tick(*link);
    std::string first;
    ASSERT_TRUE(server.next(first));
    EXPECT_EQ(first.rfind("PAGE:MENU:::", 0), 0u) << first;
    tick(*link);  // unchanged: nothing goes out

    ASSERT_TRUE(server.send(std::string("btnA_K", 7)));
    std::string typed;
    ASSERT_TRUE(server.next(typed));
    EXPECT_EQ(field(typed, 2), "K");  // the very next message: the unchanged tick sent nothing
    tick(*link);

    for (const std::string request : {"req_page", "req_page please"}) {
        int before = link->pageRequests;
        Clock::time_point sent = Clock::now();
        ASSERT_TRUE(server.send(std::string(request.c_str(), request.size() + 1)));
        std::string forced;
        ASSERT_TRUE(server.next(forced)) << request;
        EXPECT_GE(Clock::now() - sent, serverlink::kPageRequestPause) << request;
        EXPECT_EQ(forced, typed) << request;
        EXPECT_EQ(link->pageRequests, before + 1);
    }
    // Seven characters are a key text, which changes nothing here: no page.
    ASSERT_TRUE(server.send(std::string("req_pag", 8)));
    ASSERT_TRUE(waitFor([&] { return link->keys == 2; }));
    tick(*link);
    EXPECT_FALSE(server.anyMessagePending());
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    EXPECT_STREQ(link->lastSent(), typed.c_str());
}

// A key cut by the server's sends (or by TCP) arrives in two receives: the link holds the head
// and joins the tail that comes 30 ms later, well inside its wait.
TEST(LinkTraffic, AKeyTailArrivingLaterJoinsItsHead) {
    using namespace std::string_literals;
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<serverlink::AirbusSocket>(server);

    const struct {
        std::string head;
        std::string tail;
        const char* call;
    } cases[] = {{"btnA_cl", "ear\0"s, "clear"},
                 {"btnA_lsk", "2\0"s, "select:1"},
                 {"btnA_", "Q\0"s, "type:Q"}};
    for (const auto& c : cases) {
        bool conclusive = false;
        for (int attempt = 0; attempt < 5 && !conclusive; ++attempt) {
            {
                std::lock_guard<std::mutex> lock(fmc::fmcLock());
                fmc.calls.clear();
            }
            ASSERT_TRUE(server.send(c.head));
            Clock::time_point headSent = Clock::now();
            std::this_thread::sleep_for(30ms);
            // Only a tail sent well inside the wait says anything about the join.
            conclusive = Clock::now() - headSent < serverlink::kHeldTextWait - 20ms;
            ASSERT_TRUE(server.send(c.tail));
            ASSERT_TRUE(server.send("btnA_M\0"s));  // a marker: everything before it is handled
            ASSERT_TRUE(waitFor([&] {
                std::lock_guard<std::mutex> lock(fmc::fmcLock());
                return !fmc.calls.empty() && fmc.calls.back() == "type:M";
            }));
            if (conclusive) {
                std::lock_guard<std::mutex> lock(fmc::fmcLock());
                EXPECT_EQ(fmc.calls, (std::vector<std::string>{c.call, "type:M"})) << c.head;
            }
        }
        if (!conclusive) {
            GTEST_SKIP() << "this machine could not send the tail within 80 ms of its head";
        }
    }
}

// A server that omits the NUL still works: what no further byte completes is one text once
// the wait is up.
TEST(LinkTraffic, ATextWithoutNulIsHandledAfterItsWait) {
    using namespace std::string_literals;
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<serverlink::AirbusSocket>(server);
    auto calls = [&] {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        return fmc.calls;
    };

    Clock::time_point sent = Clock::now();
    ASSERT_TRUE(server.send("btnA_K"));
    ASSERT_TRUE(waitFor([&] { return !calls().empty(); }));
    EXPECT_GE(Clock::now() - sent, serverlink::kHeldTextWait);
    ASSERT_TRUE(server.send("btnA_L\0"s));
    ASSERT_TRUE(waitFor([&] { return calls().size() == 2; }));
    EXPECT_EQ(calls(), (std::vector<std::string>{"type:K", "type:L"}));
    std::string page;
    ASSERT_TRUE(server.next(page));
    ASSERT_TRUE(server.next(page));
    EXPECT_EQ(field(page, 2), "KL");
}

// Keys typed during the pause of a "req_page" queue up; the link then reads them 512 bytes at a
// time, and each of those cuts falls inside a key.
TEST(LinkTraffic, KeysQueuedBehindAPageRequestSurviveThe512ByteCuts) {
    using namespace std::string_literals;
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<WatchedAirbus>(server);

    // 28 bytes a round: the cuts at 512, 1024 and 1536 land 8, 16 and 24 bytes into a round,
    // inside "btnA_clear", "btnA_lsk3" and "btnA_7".
    const std::string round = "btnA_clear\0btnA_lsk3\0btnA_7\0"s;
    ASSERT_EQ(round.size(), 28u);
    std::string keys;
    std::vector<std::string> expected;
    for (int i = 0; i < 55; ++i) {
        keys += round;
        expected.insert(expected.end(), {"clear", "select:2", "type:7"});
    }
    ASSERT_TRUE(server.send("req_page\0"s));
    ASSERT_TRUE(waitFor([&] { return link->pageRequests == 1; }));
    ASSERT_TRUE(server.send(keys));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        return fmc.calls.size() >= expected.size();
    }));
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    EXPECT_EQ(fmc.calls, expected);
}

TEST(LinkTraffic, KeysOfOneChunkAreAllHandled) {
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<serverlink::AirbusSocket>(server);

    ASSERT_TRUE(server.send(std::string("btnA_S\0btnA_E\0btnA_A\0", 21)));
    std::string page;
    for (const char* expected : {"S", "SE", "SEA"}) {
        ASSERT_TRUE(server.next(page)) << expected;
        EXPECT_EQ(field(page, 2), expected);
    }
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    EXPECT_EQ(fmc.calls, (std::vector<std::string>{"type:S", "type:E", "type:A"}));
}

TEST(LinkTraffic, BoeingPagesCarryPageNumberAndKeys) {
    TestServer server;
    RecordingBoeing fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<serverlink::BoeingSocket>(server);
    {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        fmc.update();
        link->sendPage(false);
    }
    std::string start;
    ASSERT_TRUE(server.next(start));
    EXPECT_EQ(start.rfind("PAGE:INIT/REF INDEX:1/1::", 0), 0u) << start;

    ASSERT_TRUE(server.send(std::string("btnB_4\0btnB_INIT\0", 17)));
    std::string typed;
    ASSERT_TRUE(server.next(typed));
    EXPECT_EQ(field(typed, 3), "4");
    ASSERT_TRUE(server.send(std::string("req_page", 9)));
    std::string forced;
    ASSERT_TRUE(server.next(forced));
    EXPECT_EQ(forced, typed);  // "INIT" is no Boeing key: nothing in between
}

TEST(LinkConnection, RetriesEvery200msWithoutSendingUntilTheServerComes) {
    uint16_t port = linktest::deadPort();
    ASSERT_NE(port, 0u);
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);

    testsupport::LogCapture captured(gauge::setLogSink);
    Clock::time_point start = Clock::now();
    auto link = std::make_unique<serverlink::AirbusSocket>(port);
    EXPECT_TRUE(link->created);
    EXPECT_TRUE(waitFor([&] { return link->threadRunning.load(); }));
    std::this_thread::sleep_for(900ms);
    for (int i = 0; i < 3; ++i) {
        tick(*link);  // not connected: nothing is sent or remembered
    }
    EXPECT_FALSE(link->connected);
    {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        EXPECT_STREQ(link->lastSent(), "");
    }

    TestServer server(port);
    bool accepted = server.listening() && server.accept();
    bool connected = waitFor([&] { return link->connected.load(); });
    auto elapsed = Clock::now() - start;
    std::string log = captured.take();
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(connected);

    int failures = 0;
    for (std::size_t at = log.find("* connect failed, trying again..."); at != std::string::npos;
         at = log.find("* connect failed, trying again...", at + 1)) {
        ++failures;
    }
    EXPECT_GE(failures, 1) << log;
    EXPECT_LE(failures, 1 + elapsed / serverlink::kConnectRetryPause) << log;
    EXPECT_LT(log.find("Socket Thread started"), log.find("* connect failed")) << log;
    EXPECT_LT(log.rfind("* connect failed"), log.find("Thread ready")) << log;

    tick(*link);
    std::string page;
    ASSERT_TRUE(server.next(page));
    EXPECT_EQ(page.rfind("PAGE:", 0), 0u);
}

TEST(LinkConnection, ServerThatClosesEndsTheLinkForGood) {
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<serverlink::AirbusSocket>(server);

    server.closeClient();
    ASSERT_TRUE(waitFor([&] { return !link->threadRunning.load(); }));
    EXPECT_TRUE(link->connected);
    EXPECT_TRUE(link->created);
    // Ticks go on; their sends fail without effect.
    for (char c : std::string("AB")) {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        fmc.typeCharacter(c);
        link->sendPage(false);
    }
    link->reconnect();
    EXPECT_TRUE(link->created);
    EXPECT_FALSE(server.connectionPending(300));

    // Only a new link connects again.
    link.reset();
    link = connectedLink<serverlink::AirbusSocket>(server);
    tick(*link);
    std::string page;
    ASSERT_TRUE(server.next(page));
    EXPECT_EQ(field(page, 2), "AB");
}

// Destruction must come back without the server doing anything.
template <typename F>
Clock::duration timed(F&& f) {
    Clock::time_point start = Clock::now();
    f();
    return Clock::now() - start;
}

TEST(LinkDestruction, ReturnsPromptlyWhileConnecting) {
    uint16_t port = linktest::deadPort();
    ASSERT_NE(port, 0u);
    auto link = std::make_unique<serverlink::AirbusSocket>(port);
    ASSERT_TRUE(waitFor([&] { return link->threadRunning.load(); }));
    std::this_thread::sleep_for(50ms);  // most likely inside a 200 ms pause
    EXPECT_LT(timed([&] { link.reset(); }), 2s);

    TestServer late(port);  // the thread is gone: nobody connects any more
    ASSERT_TRUE(late.listening());
    EXPECT_FALSE(late.connectionPending(400));
}

TEST(LinkDestruction, ReturnsPromptlyWhileReceiving) {
    TestServer server;
    auto link = connectedLink<serverlink::BoeingSocket>(server);
    EXPECT_LT(timed([&] { link.reset(); }), 2s);
    EXPECT_TRUE(server.closedByClient());
}

TEST(LinkDestruction, CutsThePageRequestPauseShort) {
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<WatchedAirbus>(server);
    ASSERT_TRUE(server.send(std::string("req_page", 9)));
    ASSERT_TRUE(waitFor([&] { return link->pageRequests == 1; }));
    // The pause has begun; waiting it out would take close to 500 ms.
    EXPECT_LT(timed([&] { link.reset(); }), 400ms);
    // Closed without the forced page: the pause did not run out.
    EXPECT_TRUE(server.closedByClient());
    EXPECT_FALSE(server.anyMessagePending());
}

TEST(LinkDestruction, DoesNotWaitForAKeyBlockedOnTheFmcLock) {
    TestServer server;
    RecordingAirbus fmc;
    ActiveFmc active(&fmc);
    auto link = connectedLink<WatchedAirbus>(server);
    std::unique_lock<std::mutex> held(fmc::fmcLock());
    ASSERT_TRUE(server.send(std::string("btnA_1", 7)));
    ASSERT_TRUE(waitFor([&] { return link->keys == 1; }));
    auto done = std::async(std::launch::async, [&] { link.reset(); });
    bool returned = done.wait_for(5s) == std::future_status::ready;
    held.unlock();
    done.wait();
    EXPECT_TRUE(returned);
    EXPECT_EQ(fmc.calls, std::vector<std::string>{});
}

}  // namespace
