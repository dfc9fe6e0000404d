// tavisk-cdu --web as a program, the test playing both the gauge and the browsers: pages of the
// gauge reach the browsers, keys of the browsers reach the gauge, and refused ones never do.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "tests/cdu/cdu_program.h"
#include "tests/cdu/web/hostile_clients.h"
#include "tests/cdu/web/http_client.h"

// A sanitizer build: gcc says so with __SANITIZE_*__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CDU_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CDU_TEST_SANITIZED 1
#endif
#endif

namespace {

using cdutest::CduProgram;
using cdutest::EventStream;

std::string airbusPage(const std::string& title) {
    std::string page = "PAGE:" + title + ":::";
    for (int i = 0; i < 12; ++i) {
        page += ":#00FF00!";
    }
    for (int i = 0; i < 12; ++i) {
        page += ":#FFFFFF!";
    }
    return page;
}

int post(int port, const std::string& body) {
    return cdutest::post(port, body).status;
}

TEST(CduWebProgram, BrowsersShowTheGaugesPagesAndSendItsKeys) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "60", "--web", "0"},
                   CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    EventStream browser(web);
    ASSERT_NE(browser.waitFor("data: waiting"), std::string::npos) << browser.received();
    EXPECT_EQ(post(web, "A"), 503);  // no gauge to send it to

    ASSERT_TRUE(cdu.connect());
    std::size_t at = browser.waitFor("data: connected");
    ASSERT_NE(at, std::string::npos) << browser.received();
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    at = browser.waitFor("\"text\":\"MENU\"", at);
    ASSERT_NE(at, std::string::npos) << browser.received();

    for (const std::string& refused :
         {std::string("BOGUS"), std::string("initref"), std::string("a"), std::string(""),
          std::string(4096, 'A'), std::string("DATA\n")}) {
        EXPECT_GE(post(web, refused), 400) << refused.substr(0, 20);
        EXPECT_LT(post(web, refused), 500) << refused.substr(0, 20);
    }
    EXPECT_EQ(post(web, "DATA"), 204);
    EXPECT_EQ(post(web, "K"), 204);
    EXPECT_EQ(post(web, "lsk1"), 204);
    // Exactly the accepted keys, in order: nothing of the refused ones came before them.
    EXPECT_EQ(cdu.keys(3), std::string("btnA_DATA\0btnA_K\0btnA_lsk1\0", 27));

    ASSERT_TRUE(cdu.send(airbusPage("DATA") + '\0'));
    ASSERT_NE(browser.waitFor("\"text\":\"DATA\"", at), std::string::npos) << browser.received();

    cdu.hangUp();
    EXPECT_NE(browser.waitFor("data: waiting", at), std::string::npos);
    EXPECT_EQ(cdu.finish(), airbusPage("MENU") + "\n" + airbusPage("DATA") + "\n");
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduWebProgram, BeyondLoopbackPrintsPairingAddresses) {
    {
        CduProgram cdu({"--exit-after", "0.5", "--web", "0"}, CduProgram::Input::Empty);
        EXPECT_GT(cdu.webPort(), 0) << cdu.errorText();
        cdu.finish();
        EXPECT_EQ(cdu.status, 0);
        EXPECT_EQ(cdu.errorText().find("pair"), std::string::npos) << cdu.errorText();
    }
    // It ends when the test, as the gauge, hangs up.
    CduProgram cdu({"--once", "--exit-after", "120", "--web", "0.0.0.0:0"},
                   CduProgram::Input::Empty);
    ASSERT_TRUE(cdu.connect());
    // Loopback is among the machine's addresses: its line comes last.
    int web = cdu.portAfter("web CDU on http://127.0.0.1:", '\n');
    ASSERT_GT(web, 0) << cdu.errorText();
    std::string text = cdu.errorText();
    std::string marker = "web CDU on http://127.0.0.1:" + std::to_string(web) + "/?pair=";
    std::size_t at = text.find(marker);
    ASSERT_NE(at, std::string::npos) << text;
    std::string key = text.substr(at + marker.size(), 32);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    EXPECT_EQ(text.find("anyone on that network"), std::string::npos) << text;

    // Without the key the keys are refused; the pairing address gives the cookie that works.
    EXPECT_EQ(post(web, "A"), 401);
    cdutest::HttpAnswer paired = cdutest::httpRequest(web, "GET", "/?pair=" + key);
    EXPECT_EQ(paired.status, 303);
    std::string cookie = paired.header("Set-Cookie");
    cookie = cookie.substr(0, cookie.find(';'));
    EXPECT_EQ(cdutest::post(web, "A", {{"Cookie", cookie}}).status, 204);
    EXPECT_EQ(cdu.keys(1), std::string("btnA_A\0", 7));
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

// Started from a script, a shortcut or a service, the input is closed from the start: the web
// CDU stays until its time is up.
TEST(CduWebProgram, AClosedInputDoesNotEndTheWebCdu) {
    auto started = std::chrono::steady_clock::now();
    CduProgram cdu({"--exit-after", "2", "--web", "0"}, CduProgram::Input::Closed);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

#ifndef _WIN32
// Ctrl-C ends it cleanly, the web CDU's streams with it. (Under Wine a SIGINT is the console's
// Ctrl-C; the suites' child programs share the test's console, so that case is not run there.)
TEST(CduWebProgram, CtrlCEndsItCleanly) {
    CduProgram cdu({"--exit-after", "120", "--web", "0"}, CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    cdutest::EventStream browser(web);
    ASSERT_NE(browser.waitFor("data: waiting"), std::string::npos) << browser.received();
    auto interrupted = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(static_cast<pid_t>(cdu.processId()), SIGINT), 0);
    EXPECT_TRUE(browser.waitEnded());
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(60));
}
#endif

// The server's memory under every hostile client: they are refused without the server growing.
TEST(CduWebProgram, MemoryStaysFlatUnderHostileClients) {
    CduProgram cdu({"--once", "--exit-after", "300", "--web", "0"}, CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    ASSERT_TRUE(cdu.connect());  // its hang-up ends the program
    // Every refused connection is gone once a page is served again.
    auto servedAgain = [web] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            if (cdutest::httpRequest(web, "GET", "/").status == 200) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(cdutest::httpRequest(web, "GET", "/").status, 200);
    }
    long long before = cdu.residentBytes();
    ASSERT_GT(before, 0);
    for (int round = 0; round < 2; ++round) {
        for (const cdutest::Attack& a : cdutest::hostileClients(web)) {
            int status = cdutest::attack(web, a);
            EXPECT_NE(std::find(a.answers.begin(), a.answers.end(), status), a.answers.end())
                << a.name << ": " << status;
        }
        // Half-sent requests and more connections than the cap, all at once.
        std::vector<std::unique_ptr<cdutest::RawConnection>> held;
        for (int i = 0; i < 600; ++i) {
            held.push_back(std::make_unique<cdutest::RawConnection>(web));
            held.back()->send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " +
                              std::string(8000, 'x'));
        }
        // Past the cap a 503, unless the deadline let earlier ones go while these connected (a
        // slow machine): the cap's answer has its own test with a deadline that cannot pass.
        int last = cdutest::parseAnswer(held.back()->readUntil("\r\n\r\n")).status;
        EXPECT_TRUE(last == 503 || last == -1) << last;
        held.clear();
        ASSERT_TRUE(servedAgain());
    }
    long long after = cdu.residentBytes();
#ifdef CDU_TEST_SANITIZED
    // A sanitizer keeps freed memory in quarantine and adds its shadow: the resident size says
    // nothing of the program's own there. The plain builds hold the bound.
    std::printf("resident memory under a sanitizer, not compared: %lld -> %lld\n", before, after);
#else
    EXPECT_LT(after - before, 16LL * 1024 * 1024) << before << " -> " << after;
#endif
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduWebProgram, EndsWithAnErrorWhenItsWebPortIsTaken) {
    uint16_t taken = 0;
    platform::SocketHandle holder = platform::listenLoopback(0, taken);
    ASSERT_NE(holder, platform::kInvalidSocket);
    CduProgram cdu({"--exit-after", "30", "--web", "127.0.0.1:" + std::to_string(taken)},
                   CduProgram::Input::Empty);
    cdu.finish();
    platform::closeSocket(holder);
    EXPECT_NE(cdu.status, 0);
    EXPECT_NE(cdu.errorText().find("cannot listen on 127.0.0.1:" + std::to_string(taken)),
              std::string::npos)
        << cdu.errorText();
}

}  // namespace
