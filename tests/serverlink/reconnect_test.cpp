// The "Reconnect" setting over real loopback TCP: a link whose server ends the connection goes
// back to connecting, sends the page shown at once when it is through, and keeps nothing of the
// old connection; stopping it between two attempts is prompt.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "gauge/log.h"
#include "serverlink/look_socket.h"
#include "tests/serverlink/link_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/process_resources.h"
#include "textutil/bounded.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using linktest::ActiveFmc;
using linktest::field;
using linktest::RecordingAirbus;
using linktest::TestServer;
using linktest::tick;
using linktest::waitFor;
using Clock = std::chrono::steady_clock;

class LinkReconnect : public ::testing::Test {
  protected:
    void SetUp() override {
        gauge::reconnectLink = true;
        textutil::copyText(fmc.title, "MENU");
    }
    void TearDown() override {
        link.reset();
        gauge::reconnectLink = false;
    }

    void connect(TestServer& server) {
        link = std::make_unique<serverlink::AirbusSocket>(server.port);
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(waitFor([&] { return link->connected.load(); }));
        tick(*link);
        ASSERT_TRUE(server.next(firstPage));
    }

    // Waits until the log has the line; keeps what it read for later checks.
    bool logged(const std::string& line) {
        return waitFor([&] {
            log += captured.take();
            return log.find(line) != std::string::npos;
        });
    }

    RecordingAirbus fmc;
    ActiveFmc active{&fmc};
    testsupport::LogCapture captured{gauge::setLogSink};
    std::string log;
    std::unique_ptr<serverlink::AirbusSocket> link;
    std::string firstPage;
};

// Whether the server closes in order or resets, the link comes back and the server gets the
// unchanged page without a tick: only the forced send brings it.
TEST_F(LinkReconnect, ServerEndsTheConnectionAndGetsThePageAgain) {
    const struct {
        const char* what;
        bool reset;
        const char* endLine;
    } cases[] = {{"orderly close", false, "* connection closed"},
                 {"reset", true, "* recv failed with error"}};
    TestServer server;
    ASSERT_TRUE(server.listening());
    connect(server);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        captured.take();
        if (c.reset) {
            server.resetClient();
        } else {
            server.closeClient();
        }
        ASSERT_TRUE(server.accept());
        std::string page;
        ASSERT_TRUE(server.next(page));
        EXPECT_EQ(page, firstPage);
        ASSERT_TRUE(logged("Reconnected - sending the current page"));
        EXPECT_TRUE(link->threadRunning);
        EXPECT_TRUE(link->connected);
        std::size_t end = log.find(c.endLine);
#ifdef _WIN32
        // Wine may hand a reset on as an orderly close.
        if (end == std::string::npos) {
            end = log.find("* connection closed");
        }
#endif
        std::size_t lost = log.find("Connection lost - reconnecting");
        std::size_t ready = log.find("Thread ready");
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_LT(end, lost) << log;
        EXPECT_LT(lost, ready) << log;
        EXPECT_LT(ready, log.find("Reconnected - sending the current page")) << log;

        // Keys and ticks work on the new connection.
        ASSERT_TRUE(server.send("btnA_Q\0"s));
        ASSERT_TRUE(server.next(page));
        EXPECT_EQ(field(page, 2), "Q");
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        fmc.clearKey();
        link->sendPage(false);
    }
    std::string cleared;
    ASSERT_TRUE(server.next(cleared));
    EXPECT_EQ(cleared, firstPage);
}

// While the server is away ticks send nothing, and the page that the FMC shows when it comes
// back is the one it gets.
TEST_F(LinkReconnect, ServerAwayRetriesEvery200msAndTicksSendNothing) {
    std::optional<TestServer> server(std::in_place);
    uint16_t port = server->port;
    connect(*server);
    server.reset();
    ASSERT_TRUE(logged("* connect failed, trying again..."));
    EXPECT_FALSE(link->connected);
    for (char c : "AB"s) {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        fmc.typeCharacter(c);
        link->sendPage(false);
    }
    {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        EXPECT_STREQ(link->lastSent(), firstPage.c_str());  // nothing was queued
    }
    std::this_thread::sleep_for(500ms);
    log += captured.take();
    std::size_t lost = log.find("Connection lost - reconnecting");
    ASSERT_NE(lost, std::string::npos) << log;
    int failures = 0;
    for (std::size_t at = log.find("* connect failed", lost); at != std::string::npos;
         at = log.find("* connect failed", at + 1)) {
        ++failures;
    }
    EXPECT_GE(failures, 2) << log;

    server.emplace(port);
    ASSERT_TRUE(server->listening());
    ASSERT_TRUE(server->accept());
    std::string page;
    ASSERT_TRUE(server->next(page));
    EXPECT_EQ(field(page, 2), "AB");
    EXPECT_FALSE(server->anyMessagePending());
}

// Bytes of a text the old server never finished are neither handled on the new connection
// nor joined with its first text.
TEST_F(LinkReconnect, AHeldTextOfTheOldConnectionIsDropped) {
    TestServer server;
    connect(server);
    ASSERT_TRUE(server.send("btnA_X"s));  // no NUL: held
    server.closeClient();
    ASSERT_TRUE(server.accept());
    std::string page;
    ASSERT_TRUE(server.next(page));
    ASSERT_TRUE(server.send("btnA_Y\0"s));
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> lock(fmc::fmcLock());
        return !fmc.calls.empty() && fmc.calls.back() == "type:Y";
    }));
    ASSERT_TRUE(logged("Socket receive: btnA_Y"));
    // Handed over before the close was seen (its wait ran out first): nothing to check.
    std::size_t early = log.find("Socket receive: btnA_X");
    if (early != std::string::npos && early < log.find("* connection closed")) {
        GTEST_SKIP() << "the held text's wait ran out before the close came";
    }
    std::lock_guard<std::mutex> lock(fmc::fmcLock());
    EXPECT_EQ(fmc.calls, std::vector<std::string>{"type:Y"});
}

TEST_F(LinkReconnect, StopBetweenTwoAttemptsIsPromptAndLeavesNothing) {
    int threadsBefore = testsupport::threadCount();
    uint16_t port = 0;
    {
        TestServer server;
        port = server.port;
        connect(server);
    }
    ASSERT_TRUE(logged("* connect failed, trying again..."));
    std::this_thread::sleep_for(50ms);  // most likely inside a 200 ms pause
    Clock::time_point start = Clock::now();
    link.reset();
    EXPECT_LT(Clock::now() - start, 150ms) << "the stop waited out the pause";
    if (threadsBefore >= 0) {
        EXPECT_EQ(testsupport::threadCount(), threadsBefore);
    }
    TestServer late(port);  // the thread is gone: nobody connects any more
    ASSERT_TRUE(late.listening());
    EXPECT_FALSE(late.connectionPending(400));
}

TEST(LinkWithoutReconnect, ServerThatClosesGetsNoNewConnection) {
    gauge::reconnectLink = false;
    testsupport::LogCapture quiet(gauge::setLogSink);
    TestServer server;
    auto link = std::make_unique<serverlink::AirbusSocket>(server.port);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(waitFor([&] { return link->connected.load(); }));
    server.resetClient();
    ASSERT_TRUE(waitFor([&] { return !link->threadRunning.load(); }));
    EXPECT_TRUE(link->connected);
    EXPECT_FALSE(server.connectionPending(600));
}

}  // namespace
