// tavisk-cdu --web as a program, the test playing both the gauge and the browsers: pages of the
// gauge reach the browsers, keys of the browsers reach the gauge, and refused ones never do.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cdu/web/pairing_key.h"
#include "platform/addresses.h"
#include "platform/net.h"
#include "tests/cdu/cdu_program.h"
#include "tests/cdu/page_messages.h"
#include "tests/cdu/web/hostile_clients.h"
#include "tests/cdu/web/http_client.h"
#include "tests/support/system.h"
#include "tests/support/wait.h"

// A sanitizer build: gcc says so with __SANITIZE_*__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CDU_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CDU_TEST_SANITIZED 1
#endif
#endif

namespace {

using cdutest::airbusPage;
using cdutest::CduProgram;
using cdutest::EventStream;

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

    // The gauge counts as connected once its first page came.
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    std::size_t at = browser.waitFor("data: connected");
    ASSERT_NE(at, std::string::npos) << browser.received();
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

// A tavisk-cdu started again during a flight, without Reconnect, waits for a gauge that never
// comes: when the console says so (15 s after the start) the browsers are told too, so that the
// tablet gives the same advice; the first gauge takes it back.
TEST(CduWebProgram, BrowsersAreToldWhenNoGaugeCameAfterTheStart) {
    const auto started = std::chrono::steady_clock::now();
    CduProgram cdu({"--once", "--exit-after", "60", "--web", "0"}, CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    EventStream browser(web);
    std::size_t at = browser.waitFor("\"hadGauge\":false,\"mismatch\":\"\",\"gaugeLate\":false}");
    ASSERT_NE(at, std::string::npos) << browser.received();
    at = browser.waitFor("\"hadGauge\":false,\"mismatch\":\"\",\"gaugeLate\":true}", at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    EXPECT_NE(cdu.errorText().find("tavisk-cdu: no gauge has connected yet."), std::string::npos)
        << cdu.errorText();
    // A browser that comes now is told at once.
    EventStream later(web);
    EXPECT_NE(later.waitFor("\"gaugeLate\":true}"), std::string::npos) << later.received();

    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    EXPECT_NE(browser.waitFor("\"hadGauge\":true,\"mismatch\":\"\",\"gaugeLate\":false}", at),
              std::string::npos)
        << browser.received();
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

// A gauge quiet for 10 s is asked for its page; one that answers is live, one that does not
// answer within 5 s (its simulator frozen) is said to be silent, on the console and to the
// browsers, whose keys are refused meanwhile; its next page takes that back.
TEST(CduWebProgram, AGaugeThatStopsAnsweringIsSaidToBeSilent) {
    using Clock = std::chrono::steady_clock;
    CduProgram cdu({"--once", "--exit-after", "90", "--web", "0"}, CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    EventStream browser(web);
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    std::size_t at = browser.waitFor("data: connected");
    ASSERT_NE(at, std::string::npos) << browser.received();

    // Quiet: asked after 10 s, and the answer (the gauge's page) keeps it live.
    Clock::time_point quiet = Clock::now();
    EXPECT_EQ(cdu.pageRequestsAnswered(1), 1);
    EXPECT_GE(Clock::now() - quiet, std::chrono::milliseconds(9500));

    // Asked again 10 s later; frozen, it does not answer this time.
    cdu.answerPageRequests(false);
    quiet = Clock::now();
    EXPECT_EQ(cdu.keys(1), std::string("req_page\0", 9));
    EXPECT_GE(Clock::now() - quiet, std::chrono::milliseconds(9500));
    const Clock::time_point asked = Clock::now();
    at = browser.waitFor("data: silent", at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_GE(Clock::now() - asked, std::chrono::milliseconds(4500));
    EXPECT_NE(cdu.errorText().find("tavisk-cdu: SIMULATOR NOT ANSWERING: no page from the gauge "
                                   "for 15 s, the screen may be stale\n"),
              std::string::npos)
        << cdu.errorText();
    const cdutest::HttpAnswer refused = cdutest::post(web, "A");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "the simulator is not answering: key not sent\n");
    // Nothing was sent to it meanwhile, not even another question.
    EXPECT_FALSE(cdu.anythingWithin(300));

    // It runs again: its page ends the silence, and keys go.
    ASSERT_TRUE(cdu.send(airbusPage("DATA") + '\0'));
    ASSERT_NE(browser.waitFor("data: connected", at), std::string::npos) << browser.received();
    EXPECT_EQ(post(web, "A"), 204);
    EXPECT_EQ(cdu.keys(1), std::string("btnA_A\0", 7));
    EXPECT_NE(cdu.errorText().find("tavisk-cdu: the gauge answers again\n"), std::string::npos)
        << cdu.errorText();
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
    // The gauge, whose hang-up ends the program.
    ASSERT_TRUE(cdu.connect() && cdu.send(airbusPage("MENU") + '\0'));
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

namespace {

using cdutest::HttpAnswer;
using cdutest::TestNetwork;
using cdutest::Via;
using namespace std::chrono_literals;

// The settings folder of the programs a test starts, with no key in it at first: on POSIX a
// folder of the test's own (XDG_CONFIG_HOME); on Windows the user's application data of the
// Wine prefix, whose key file is removed before and after.
class SettingsFolder {
  public:
    SettingsFolder() {
#ifndef _WIN32
        folder = std::filesystem::path(::testing::TempDir()) /
                 ("cdu-settings-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        testsupport::setEnvironment("XDG_CONFIG_HOME", folder.string().c_str());
#endif
        keyFile = cdu::pairingKeyPath();
        std::remove(keyFile.c_str());
    }
    ~SettingsFolder() {
        std::remove(keyFile.c_str());
#ifndef _WIN32
        testsupport::setEnvironment("XDG_CONFIG_HOME", nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
#endif
    }
    std::string key() const {
        return cdutest::readFile(keyFile);
    }
    std::filesystem::path folder;
    std::string keyFile;
};

#ifndef _WIN32
// The Start-menu entries start tavisk-cdu with --open-browser: this computer's browser opens at
// the pairing page where tablets of the network pair, else at the CDU. The xdg-open found first
// is the test's, which notes the address it is given.
TEST(CduWebProgram, OpensThisComputersBrowserAtThePageThePilotNeeds) {
    SettingsFolder settings;
    const std::filesystem::path bin = settings.folder / "bin";
    const std::filesystem::path opened = settings.folder / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath != nullptr ? oldPath : "/usr/bin:/bin";
    testsupport::setEnvironment("PATH", (bin.string() + ":" + saved).c_str());

    struct Case {
        std::string web;
        std::string page;
    };
    for (const Case& c : {Case{"0", "/"}, Case{"0.0.0.0:0", "/pair"}}) {
        std::filesystem::remove(opened);
        CduProgram cdu({"--exit-after", "60", "--web", c.web, "--open-browser"},
                       CduProgram::Input::Empty);
        const int web = cdu.webPort();
        ASSERT_GT(web, 0) << cdu.errorText();
        const std::string expected = "http://127.0.0.1:" + std::to_string(web) + c.page + "\n";
        auto until = std::chrono::steady_clock::now() + 20s;
        while (cdutest::readFile(opened.string()) != expected &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(cdutest::readFile(opened.string()), expected) << c.web << ": " << cdu.errorText();
        ASSERT_EQ(::kill(static_cast<pid_t>(cdu.processId()), SIGINT), 0);
        cdu.finish();
        EXPECT_EQ(cdu.status, 0);
    }
    testsupport::setEnvironment("PATH", saved.c_str());
}
#endif

// A tavisk-cdu on every address at a fixed port of the test network's own (so that a restart
// keeps the cookie's name), with a gauge that has sent its first page.
struct NetworkProgram {
    NetworkProgram(const TestNetwork& net, std::vector<std::string> more = {})
        : net(net), cdu(arguments(std::move(more)), CduProgram::Input::Empty) {
        connected = cdu.connect() && cdu.send(airbusPage("MENU") + '\0');
        web = cdu.portAfter("web CDU on http://127.0.0.1:", '/');
        if (connected && web > 0) {
            // The page is read on the program's own thread: until this computer's stream shows
            // it, the look is unknown and a key would find no gauge.
            EventStream here(web);
            connected = here.waitFor("\"text\":\"MENU\"") != std::string::npos;
        }
    }
    static std::vector<std::string> arguments(std::vector<std::string> more) {
        std::vector<std::string> out = {"--once", "--exit-after", "300", "--web", "0.0.0.0:3002"};
        out.insert(out.end(), more.begin(), more.end());
        return out;
    }
    // The code of the n-th pairing address the console printed for the network address.
    std::string code(int n = 1) {
        const std::string marker = "pairing address (pairs one browser) http://" + net.own + ":" +
                                   std::to_string(web) + "/?pair=";
        auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            std::string text = cdu.errorText();
            std::size_t at = std::string::npos;
            for (int i = 0; i < n; ++i) {
                at = text.find(marker, at == std::string::npos ? 0 : at + 1);
                if (at == std::string::npos) {
                    break;
                }
            }
            if (at != std::string::npos && text.size() >= at + marker.size() + 16) {
                return text.substr(at + marker.size(), 16);
            }
            std::this_thread::sleep_for(20ms);
        }
        return "";
    }
    HttpAnswer from(std::size_t machine, const std::string& method, const std::string& target,
                    cdutest::Headers headers = {}, const std::string& body = "") {
        headers.insert(headers.begin(), {"Host", net.own + ":" + std::to_string(web)});
        return cdutest::httpRequest(web, method, target, headers, body, net.from(machine));
    }
    std::string pair(std::size_t machine, const std::string& code) {
        HttpAnswer answer = from(machine, "GET", "/?pair=" + code);
        std::string cookie = answer.header("Set-Cookie");
        return answer.status == 303 ? cookie.substr(0, cookie.find(';')) : "";
    }
    int end() {
        cdu.hangUp();
        cdu.finish();
        return cdu.status;
    }

    const TestNetwork& net;
    CduProgram cdu;
    bool connected = false;
    int web = -1;
};

TEST(CduWebProgram, PairsATabletOnceAndKeepsItPairedAcrossARestart) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    std::string cookie;
    {
        NetworkProgram cdu(net);
        ASSERT_TRUE(cdu.connected);
        ASSERT_EQ(cdu.web, 3002) << cdu.cdu.errorText();
        const std::string text = cdu.cdu.errorText();
        EXPECT_NE(text.find("a new pairing key is kept in " + settings.keyFile), std::string::npos)
            << text;
        const std::string code = cdu.code();
        ASSERT_EQ(code.size(), 16u) << text;
        EXPECT_EQ(text.find(settings.key().substr(0, 32)), std::string::npos)
            << "the key is printed: " << text;

        EXPECT_EQ(cdu.from(0, "POST", "/key", {}, "A").status, 401);
        cookie = cdu.pair(0, code);
        ASSERT_EQ(cookie, "tavisk_pair_3002=" + settings.key().substr(0, 32));
        EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204);
        EXPECT_EQ(cdu.cdu.keys(1), std::string("btnA_A\0", 7));
        // Used: no second browser pairs with it; the console shows the next address.
        EXPECT_EQ(cdu.pair(1, code), "");
        const std::string next = cdu.code(2);
        ASSERT_EQ(next.size(), 16u) << cdu.cdu.errorText();
        EXPECT_NE(next, code);
        // This computer's own browser needs no pairing.
        EXPECT_EQ(cdutest::post(cdu.web, "B").status, 204);
        // A tablet may name the computer by its host name too; not by any other name.
        const std::string name = platform::ownHostName();
        ASSERT_FALSE(name.empty());
        for (const std::string& host : {name, name + ".local", std::string("evil.example")}) {
            EXPECT_EQ(
                cdutest::httpRequest(cdu.web, "GET", "/status",
                                     {{"Host", host + ":3002"}, {"Cookie", cookie}}, "",
                                     net.from(0))
                    .body,
                host == "evil.example" ? "not from this address\n" : "{\"pairing\":\"paired\"}")
                << host;
        }
        // The pairing page, though, by loopback names alone: a page that a rebound name.local
        // leads to this computer's browser reaches none of it.
        for (const std::string& host : {name, name + ".local"}) {
            const cdutest::Headers rebound = {{"Host", host + ":3002"},
                                              {"Origin", "http://" + host + ":3002"}};
            for (const char* path : {"/pair", "/pair.js", "/pair/state"}) {
                EXPECT_EQ(cdutest::httpRequest(cdu.web, "GET", path, rebound).status, 403)
                    << host << path;
            }
            for (const char* path : {"/pair/code", "/pair/forget"}) {
                EXPECT_EQ(cdutest::httpRequest(cdu.web, "POST", path, rebound).status, 403)
                    << host << path;
            }
        }
        EXPECT_EQ(cdu.end(), 0);
    }
#ifndef _WIN32
    EXPECT_EQ(std::filesystem::status(settings.keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    {
        // Restarted: the tablet flies on without pairing again.
        NetworkProgram cdu(net);
        ASSERT_TRUE(cdu.connected);
        EXPECT_EQ(cdu.cdu.errorText().find("pairing key is kept"), std::string::npos)
            << cdu.cdu.errorText();
        EXPECT_EQ(cdu.from(0, "GET", "/status", {{"Cookie", cookie}}).body,
                  "{\"pairing\":\"paired\"}");
        EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "C").status, 204);
        EXPECT_EQ(cdu.cdu.keys(1), std::string("btnA_C\0", 7));
        EXPECT_EQ(cdu.end(), 0);
    }
    {
        // Forgotten: the old cookie opens nothing, and the browser is told why.
        NetworkProgram cdu(net, {"--forget-tablets"});
        ASSERT_TRUE(cdu.connected);
        EXPECT_NE(cdu.cdu.errorText().find("every paired tablet is forgotten"), std::string::npos)
            << cdu.cdu.errorText();
        EXPECT_EQ(cdu.from(0, "GET", "/status", {{"Cookie", cookie}}).body,
                  "{\"pairing\":\"stale\"}");
        HttpAnswer refused = cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "D");
        EXPECT_EQ(refused.status, 403);
        EXPECT_NE(refused.body.find("new pairing key"), std::string::npos) << refused.body;
        EXPECT_NE(cdu.pair(0, cdu.code()), cookie);
        EXPECT_EQ(cdu.end(), 0);
    }
}

// Every address the console prints, whole (up to the space that ends it), as the pilot copies it.
std::vector<std::string> printedAfter(const std::string& text, const std::string& label) {
    std::vector<std::string> out;
    for (std::size_t at = text.find(label); at != std::string::npos;
         at = text.find(label, at + 1)) {
        const std::size_t start = at + label.size();
        out.push_back(text.substr(start, text.find_first_of(" \r\n", start) - start));
    }
    return out;
}

// An address "http://HOST:PORT/PATH" as host, port and target.
struct Url {
    std::string host;
    int port = -1;
    std::string target;
};
Url splitUrl(const std::string& url) {
    Url out;
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) {
        return out;
    }
    const std::size_t colon = url.find(':', scheme.size());
    const std::size_t slash = url.find('/', scheme.size());
    if (colon == std::string::npos || slash == std::string::npos || colon > slash) {
        return out;
    }
    out.host = url.substr(scheme.size(), colon - scheme.size());
    out.port = std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
    out.target = url.substr(slash);
    return out;
}

// The CDU, the pairing page and each pairing address, requested exactly as printed: the first
// two from this computer, each pairing address from a tablet, one after the other (each pairs
// once, and the console then prints the next).
TEST(CduWebProgram, EveryAddressItPrintsAnswers) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    NetworkProgram cdu(net);
    ASSERT_TRUE(cdu.connected) << cdu.cdu.errorText();
    ASSERT_FALSE(cdu.code().empty()) << cdu.cdu.errorText();
    const std::string text = cdu.cdu.errorText();
    struct Page {
        const char* label;
        const char* url;
        const char* title;
    };
    for (const Page& page :
         {Page{"web CDU on ", "http://127.0.0.1:3002/", "<title>Tavisk CDU"},
          Page{"pairing page ", "http://127.0.0.1:3002/pair", "<title>Pair a tablet"}}) {
        const std::vector<std::string> printed = printedAfter(text, page.label);
        ASSERT_EQ(printed, std::vector<std::string>{page.url}) << text;
        const Url url = splitUrl(printed.front());
        HttpAnswer answer = cdutest::httpRequest(
            url.port, "GET", url.target, {{"Host", url.host + ":" + std::to_string(url.port)}}, "",
            Via{url.host, ""});
        EXPECT_EQ(answer.status, 200) << printed.front();
        EXPECT_NE(answer.body.find(page.title), std::string::npos) << printed.front();
    }
    const std::string label = "pairing address (pairs one browser) ";
    const std::vector<std::string> first = printedAfter(text, label);
    // One per address of this computer on the network, all with one code.
    ASSERT_EQ(first.size(), 1 + net.others.size()) << text;
    for (std::size_t i = 0; i < first.size(); ++i) {
        std::vector<std::string> all;
        auto until = std::chrono::steady_clock::now() + 20s;
        while ((all = printedAfter(cdu.cdu.errorText(), label)).size() < first.size() * (i + 1) &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_EQ(all.size(), first.size() * (i + 1)) << cdu.cdu.errorText();
        const std::string printed = all[first.size() * i + i];
        const Url url = splitUrl(printed);
        ASSERT_EQ(url.port, 3002) << printed;
        ASSERT_EQ(url.target.substr(0, 7), "/?pair=") << printed;
        HttpAnswer answer =
            cdutest::httpRequest(url.port, "GET", url.target, {{"Host", url.host + ":3002"}}, "",
                                 Via{url.host, net.others[i % net.others.size()]});
        EXPECT_EQ(answer.status, 303) << printed;
        EXPECT_EQ(answer.header("Location"), "/") << printed;
        EXPECT_EQ(answer.header("Set-Cookie").substr(0, 50),
                  "tavisk_pair_3002=" + settings.key().substr(0, 32) + ";")
            << printed;
    }
    EXPECT_EQ(cdu.end(), 0);
}

TEST(CduWebProgram, ADamagedKeyFileGivesAMessageAndANewKey) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    std::filesystem::create_directories(std::filesystem::path(settings.keyFile).parent_path());
    std::ofstream(settings.keyFile, std::ios::binary) << "0123";
#ifndef _WIN32
    std::filesystem::permissions(
        settings.keyFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    NetworkProgram cdu(net);
    ASSERT_TRUE(cdu.connected) << cdu.cdu.errorText();
    EXPECT_NE(cdu.cdu.errorText().find("the pairing key in " + settings.keyFile + " is damaged"),
              std::string::npos)
        << cdu.cdu.errorText();
    const std::string cookie = cdu.pair(0, cdu.code());
    EXPECT_EQ(cookie, "tavisk_pair_3002=" + settings.key().substr(0, 32));
    EXPECT_EQ(settings.key().size(), 33u);
    EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204);
    EXPECT_EQ(cdu.end(), 0);
}

#ifndef _WIN32
// The settings folder's own folder on a small tmpfs of the suite's own mount namespace
// (tests/cdu/web/test_network.sh), which the cases fill or make read-only.
class MountedSettings {
  public:
    explicit MountedSettings(const SettingsFolder& settings)
        : folder(std::filesystem::path(settings.keyFile).parent_path().string()) {
        std::filesystem::create_directories(folder);
        mounted = std::system(
                      ("mount -t tmpfs -o size=64k,mode=0700 tmpfs '" + folder + "'").c_str()) == 0;
    }
    ~MountedSettings() {
        if (mounted) {
            std::system(("umount '" + folder + "'").c_str());
        }
    }
    // Filled to the last byte, or read-only: a new key file can be written by no one.
    bool fill() {
        std::system(("dd if=/dev/zero of='" + folder + "/filler' bs=4096 2>/dev/null").c_str());
        return std::filesystem::file_size(folder + "/filler") > 0;
    }
    bool makeReadOnly() {
        return std::system(("mount -o remount,ro '" + folder + "'").c_str()) == 0;
    }
    std::string folder;
    bool mounted = false;
};

// A forgetting whose new key cannot be kept says so: --forget-tablets ends with an error and
// forgets nothing, as the file still holds the old key; the button forgets until tavisk-cdu ends,
// and its answer and the console say that, and no more.
TEST(CduWebProgram, AForgettingThatCannotBeKeptClaimsNoMore) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    if (std::getenv("TAVISK_TEST_MOUNTS") == nullptr) {
        GTEST_SKIP() << "needs a mount namespace of its own: run through "
                        "tests/cdu/web/test_network.sh (as root)";
    }
    for (const std::string how : {"full", "read-only"}) {
        SettingsFolder settings;
        MountedSettings mount(settings);
        ASSERT_TRUE(mount.mounted);
        std::string cookie;
        {
            NetworkProgram cdu(net);
            ASSERT_TRUE(cdu.connected) << cdu.cdu.errorText();
            cookie = cdu.pair(0, cdu.code());
            ASSERT_FALSE(cookie.empty()) << cdu.cdu.errorText();
            EXPECT_EQ(cdu.end(), 0);
        }
        const std::string key = settings.key();
        ASSERT_EQ(key.size(), 33u);
        ASSERT_TRUE(how == "full" ? mount.fill() : mount.makeReadOnly()) << how;
        {
            CduProgram cdu({"--forget-tablets", "--exit-after", "30", "--web", "0.0.0.0:3002"},
                           CduProgram::Input::Empty);
            cdu.finish();
            EXPECT_EQ(cdu.status, 1) << how;
            const std::string text = cdu.errorText();
            EXPECT_EQ(
                text.rfind(
                    "tavisk-cdu: cannot write a new pairing key to " + settings.keyFile + " (", 0),
                0u)
                << how << ": " << text;
            EXPECT_NE(text.find("); the key kept there, if any, stays: no tablet is forgotten\n"),
                      std::string::npos)
                << how << ": " << text;
            EXPECT_EQ(text.find("web CDU on"), std::string::npos) << how << ": " << text;
            EXPECT_EQ(settings.key(), key) << how;
        }
        {
            NetworkProgram cdu(net);
            ASSERT_TRUE(cdu.connected) << cdu.cdu.errorText();
            EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204) << how;
            HttpAnswer forgot = cdutest::httpRequest(cdu.web, "POST", "/pair/forget",
                                                     {{"Origin", "http://127.0.0.1:3002"}});
            EXPECT_EQ(forgot.status, 200) << how;
            EXPECT_NE(forgot.body.find("\"forgotten\":true,\"lasting\":false,\"message\":\"Every "
                                       "tablet is forgotten only until tavisk-cdu ends"),
                      std::string::npos)
                << how << ": " << forgot.body;
            EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "B").status, 403) << how;
            const std::string said =
                "tavisk-cdu: every paired tablet is forgotten until tavisk-cdu ends: cannot write "
                "a "
                "new pairing key to " +
                settings.keyFile + " (";
            auto until = std::chrono::steady_clock::now() + 20s;
            while (cdu.cdu.errorText().find(said) == std::string::npos &&
                   std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(20ms);
            }
            const std::string text = cdu.cdu.errorText();
            const std::size_t at = text.find(said);
            ASSERT_NE(at, std::string::npos) << how << ": " << text;
            EXPECT_NE(
                text.find("); the key kept there, if any, stays, so after a restart the tablets "
                          "paired before it are paired again\n",
                          at),
                std::string::npos)
                << how << ": " << text;
            EXPECT_EQ(text.find("every paired tablet is forgotten\n"), std::string::npos) << text;
            EXPECT_EQ(cdu.end(), 0);
        }
        EXPECT_EQ(settings.key(), key) << how;
        {
            // Restarted: the old key pairs the tablet again, as the console said.
            NetworkProgram cdu(net);
            ASSERT_TRUE(cdu.connected) << cdu.cdu.errorText();
            EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "C").status, 204) << how;
            EXPECT_EQ(cdu.end(), 0);
        }
    }
}
#endif

// A page in a browser of this computer can POST to the gauge's port. It must not pass for the
// gauge: nothing of it shows on the tablets, and no key goes to it.
TEST(CduWebProgram, OnlyTheGaugeOpensTheGaugesPort) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "120", "--web", "0"},
                   CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    EventStream browser(web);
    ASSERT_NE(browser.waitFor("data: waiting"), std::string::npos);
    const int gaugePort = cdu.portAfter("listening on 127.0.0.1:", ',');
    ASSERT_GT(gaugePort, 0);

    const std::string evil = airbusPage("EVIL");
    for (const std::string& request :
         {"POST / HTTP/1.1\r\nHost: 127.0.0.1:3001\r\nContent-Type: text/plain\r\n"
          "Content-Length: " +
              std::to_string(evil.size() + 1) + "\r\n\r\n" + evil + '\0',
          std::string("GET / HTTP/1.1\r\n\r\n"), std::string("PAGX:") + evil + '\0',
          std::string("\0PAGE:", 6)}) {
        cdutest::RawConnection page(gaugePort);
        ASSERT_TRUE(page.connected);
        page.send(request);
        // A key pressed meanwhile is not sent to it.
        EXPECT_EQ(post(web, "A"), 503);
        // Closed at once, without a byte sent to it.
        EXPECT_EQ(page.readAll(), "") << request.substr(0, 20);
    }
    EXPECT_EQ(browser.received().find("EVIL"), std::string::npos) << browser.received();
    EXPECT_EQ(browser.received().find("data: connected"), std::string::npos) << browser.received();
    EXPECT_NE(cdu.errorText().find("closed a connection on the gauge's port: it sent an HTTP "
                                   "request"),
              std::string::npos)
        << cdu.errorText();

    // The gauge of a paused simulator sends no page by itself: it is asked for one.
    ASSERT_TRUE(cdu.connect());
    EXPECT_EQ(cdu.keys(1), std::string("req_page\0", 9));
    EXPECT_EQ(post(web, "A"), 503);
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    EXPECT_NE(browser.waitFor("data: connected"), std::string::npos);
    EXPECT_NE(browser.waitFor("\"text\":\"MENU\""), std::string::npos);
    EXPECT_EQ(post(web, "K"), 204);
    EXPECT_EQ(cdu.keys(1), std::string("btnA_K\0", 7));
    cdu.hangUp();
    // The dump shows the gauge's page alone.
    EXPECT_EQ(cdu.finish(), airbusPage("MENU") + "\n");
    EXPECT_EQ(cdu.status, 0);
}

// A web page that floods the gauge's port: the console tells the first connection closed, then
// how many more at most every few seconds, every one of them counted.
TEST(CduWebProgram, AFloodOnTheGaugesPortIsOneLineThenACount) {
    CduProgram cdu({"--once", "--exit-after", "300", "--web", "0"}, CduProgram::Input::Empty);
    ASSERT_GT(cdu.webPort(), 0) << cdu.errorText();
    const int gaugePort = cdu.portAfter("listening on 127.0.0.1:", ',');
    ASSERT_GT(gaugePort, 0);
    const int kFlood = 200;
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlood; ++i) {
        cdutest::RawConnection page(gaugePort);
        ASSERT_TRUE(page.connected);
        page.send("POST / HTTP/1.1\r\nHost: 127.0.0.1:3001\r\nContent-Length: 2\r\n\r\nhi");
        EXPECT_EQ(page.readAll(), "");
    }
    const std::string first =
        "tavisk-cdu: closed a connection on the gauge's port: it sent an HTTP request (a web page "
        "posing as the gauge?)\n";
    const std::string more = "tavisk-cdu: closed ";
    // The rest are counted in lines of their own, the last within a few seconds of the flood.
    auto counted = [&] {
        const std::string text = cdu.errorText();
        int n = text.find(first) == std::string::npos ? 0 : 1;
        for (std::size_t at = text.find(more); at != std::string::npos;
             at = text.find(more, at + 1)) {
            n += std::atoi(text.c_str() + at + more.size());  // "a connection": 0
        }
        return n;
    };
    testsupport::waitFor([&] { return counted() >= kFlood; }, 20s);
    const std::string text = cdu.errorText();
    EXPECT_EQ(counted(), kFlood) << text;
    std::size_t lines = 0;
    for (std::size_t at = text.find("gauge's port"); at != std::string::npos;
         at = text.find("gauge's port", at + 1)) {
        ++lines;
    }
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
            .count();
    // One line, then one at most every five seconds.
    EXPECT_LE(lines, static_cast<std::size_t>(2 + seconds / 5)) << text;
    // The gauge comes and goes: the program ends.
    ASSERT_TRUE(cdu.connect() && cdu.send(airbusPage("MENU") + '\0'));
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

// Connections that a stranger of the network holds and reopens as fast as they are cut.
class Flood {
  public:
    Flood(int port, const TestNetwork& net, std::vector<std::size_t> machines, std::size_t count)
        : port(port), net(net), machines(std::move(machines)) {
        for (std::size_t i = 0; i < count; ++i) {
            held.push_back(open(i));
        }
        thread = std::thread([this] {
            while (!stopping) {
                for (std::size_t i = 0; i < held.size() && !stopping; ++i) {
                    if (held[i] == nullptr || !held[i]->connected || held[i]->readableWithin(0)) {
                        held[i] = open(i);
                        ++reopened;
                    }
                }
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    ~Flood() {
        stopping = true;
        thread.join();
    }
    std::atomic<long> reopened{0};

  private:
    std::unique_ptr<cdutest::RawConnection> open(std::size_t i) {
        return std::make_unique<cdutest::RawConnection>(port,
                                                        net.from(machines[i % machines.size()]));
    }
    int port;
    const TestNetwork& net;
    std::vector<std::size_t> machines;
    std::vector<std::unique_ptr<cdutest::RawConnection>> held;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

TEST(CduWebProgram, AFloodOfStrangersLocksOutNeitherThePairedTabletNorThisComputer) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    NetworkProgram cdu(net);
    ASSERT_TRUE(cdu.connected);
    const std::string cookie = cdu.pair(0, cdu.code());
    ASSERT_FALSE(cookie.empty()) << cdu.cdu.errorText();
    struct Case {
        const char* what;
        std::vector<std::size_t> machines;
    };
    std::vector<std::size_t> several;
    for (std::size_t m = 2; m < 32; ++m) {
        several.push_back(m);
    }
    const Case cases[] = {{"one address", {1}}, {"30 addresses", several}};
#ifdef _WIN32
    const int kTries = 4;
#else
    const int kTries = 10;
#endif
    for (const Case& c : cases) {
        Flood flood(cdu.web, net, c.machines, 600);
        std::this_thread::sleep_for(500ms);
        using Clock = std::chrono::steady_clock;
        Clock::duration slowest{};
        for (int i = 0; i < kTries; ++i) {
            auto started = Clock::now();
            EXPECT_EQ(cdu.from(0, "GET", "/", {{"Cookie", cookie}}).status, 200) << c.what;
            slowest = std::max(slowest, Clock::now() - started);
            started = Clock::now();
            EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", cookie}}, "A").status, 204) << c.what;
            slowest = std::max(slowest, Clock::now() - started);
            started = Clock::now();
            {
                EventStream stream(
                    cdu.web,
                    {{"Host", net.own + ":" + std::to_string(cdu.web)}, {"Cookie", cookie}},
                    net.from(0));
                EXPECT_NE(stream.waitFor("\"text\":\"MENU\""), std::string::npos) << c.what;
                slowest = std::max(slowest, Clock::now() - started);
            }
            started = Clock::now();
            EXPECT_EQ(cdutest::httpRequest(cdu.web, "GET", "/").status, 200) << c.what;
            slowest = std::max(slowest, Clock::now() - started);
        }
#ifdef _WIN32
        // Under Wine every socket call of the program and of this test's flood passes through
        // the one Wine server process: the times measure its queue, not the program. That the
        // tablet is served at all, never refused, is what holds there.
        EXPECT_LT(slowest, 30s) << c.what;
#elif defined(CDU_TEST_SANITIZED)
        // A sanitizer slows the program and the flood 5 to 15 times, on a machine that builds
        // beside the suites: the plain builds hold the second; here, that it is served at all.
        EXPECT_LT(slowest, 10s) << c.what;
#else
        EXPECT_LT(slowest, 1s) << c.what;
#endif
        EXPECT_GT(flood.reopened.load(), 0) << c.what << ": no connection of the flood was cut";
        std::printf(
            "%s: the paired tablet's slowest answer %lld ms, %ld flood connections "
            "reopened\n",
            c.what,
            static_cast<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()),
            flood.reopened.load());
    }
    // All keys reached the gauge.
    std::string keys = cdu.cdu.keys(2 * kTries);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\0'), 2 * kTries);
    EXPECT_EQ(cdu.end(), 0);
}

// A hostile paired browser holds keep-alive connections and event streams by the hundred from
// one address: the other paired tablet, a new pairing and this computer's pairing page and
// stream are each served within the second.
TEST(CduWebProgram, AHostilePairedBrowserLocksOutNoOne) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    NetworkProgram cdu(net);
    ASSERT_TRUE(cdu.connected);
    const std::string tablet = cdu.pair(0, cdu.code());
    const std::string hostile = cdu.pair(1, cdu.code(2));
    ASSERT_FALSE(tablet.empty() || hostile.empty()) << cdu.cdu.errorText();
    const std::string host = net.own + ":" + std::to_string(cdu.web);
    std::vector<std::unique_ptr<cdutest::RawConnection>> held;
    int answered = 0;
    const auto opening = std::chrono::steady_clock::now();
    for (int i = 0; i < 1700; ++i) {
        auto connection = std::make_unique<cdutest::RawConnection>(cdu.web, net.from(1));
        connection->send(cdutest::requestText(cdu.web, "GET", "/status",
                                              {{"Host", host}, {"Cookie", hostile}}, "", true));
        held.push_back(std::move(connection));
    }
    for (auto& connection : held) {
        answered += cdutest::parseAnswer(connection->readUntil("\r\n\r\n")).status == 200;
    }
    // Its address's 32 at a time: one left idle past the deadline (5 s) is let go, and a slow
    // machine (Wine) takes longer than that to open them all.
    const auto took =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - opening)
            .count();
    EXPECT_LE(answered, 32 * (1 + took / 5)) << took << " s";
    std::vector<std::unique_ptr<EventStream>> streams;
    held.resize(16);  // room at its address for streams
    for (int i = 0; i < 40; ++i) {
        streams.push_back(std::make_unique<EventStream>(
            cdu.web, cdutest::Headers{{"Host", host}, {"Cookie", hostile}}, net.from(1)));
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration slowest{};
    auto timed = [&slowest](auto&& request) {
        auto started = Clock::now();
        request();
        slowest = std::max(slowest, Clock::now() - started);
    };
    for (int round = 0; round < 5; ++round) {
        timed([&] { EXPECT_EQ(cdu.from(0, "GET", "/", {{"Cookie", tablet}}).status, 200); });
        timed([&] {
            EXPECT_EQ(cdu.from(0, "POST", "/key", {{"Cookie", tablet}}, "A").status, 204);
        });
        timed([&] {
            EventStream stream(cdu.web, {{"Host", host}, {"Cookie", tablet}}, net.from(0));
            EXPECT_NE(stream.waitFor("\"text\":\"MENU\""), std::string::npos);
        });
        timed([&] { EXPECT_EQ(cdutest::httpRequest(cdu.web, "GET", "/pair").status, 200); });
        timed([&] {
            EventStream here(cdu.web);
            EXPECT_NE(here.waitFor("\"text\":\"MENU\""), std::string::npos);
        });
        timed([&] {
            HttpAnswer made = cdutest::httpRequest(cdu.web, "POST", "/pair/code",
                                                   {{"Origin", "http://127.0.0.1:3002"}});
            const std::size_t at = made.body.find("\"code\":\"");
            ASSERT_NE(at, std::string::npos) << made.body;
            EXPECT_FALSE(cdu.pair(2 + static_cast<std::size_t>(round), made.body.substr(at + 8, 16))
                             .empty());
        });
    }
#ifdef _WIN32
    EXPECT_LT(slowest, 30s);  // Wine's one server process queues every socket call
#elif defined(CDU_TEST_SANITIZED)
    EXPECT_LT(slowest, 10s);
#else
    EXPECT_LT(slowest, 1s);
#endif
    std::printf("a hostile paired browser's %d connections answered; the others' slowest %lld ms\n",
                answered,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
    std::string keys = cdu.cdu.keys(5);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), '\0'), 5);
    streams.clear();
    held.clear();
    EXPECT_EQ(cdu.end(), 0);
}

// A paired browser floods the keys on keep-alive connections: its keys wait in its own share,
// and every key the other tablet presses meanwhile is taken and reaches the gauge.
TEST(CduWebProgram, AKeyFloodOfOneBrowserTakesNoKeyOfAnother) {
    const TestNetwork net = TestNetwork::get();
    NEEDS_TEST_NETWORK(net);
    SettingsFolder settings;
    NetworkProgram cdu(net);
    ASSERT_TRUE(cdu.connected);
    const std::string tablet = cdu.pair(0, cdu.code());
    const std::string hostile = cdu.pair(1, cdu.code(2));
    ASSERT_FALSE(tablet.empty() || hostile.empty()) << cdu.cdu.errorText();
    const std::string host = net.own + ":" + std::to_string(cdu.web);
    std::atomic<bool> stopping{false};
    std::atomic<long> flooded{0};
    // The gauge reads every key, so that the program never waits on it.
    std::atomic<long> tabletKeys{0};
    std::thread gauge([&] {
        std::string pending;
        while (!stopping || tabletKeys < 50) {
            std::string got = cdu.cdu.keys(1);
            if (got.empty()) {
                break;
            }
            pending += got;
            std::size_t nul;
            while ((nul = pending.find('\0')) != std::string::npos) {
                tabletKeys += pending.compare(0, nul, "btnA_B") == 0 ? 1 : 0;
                pending.erase(0, nul + 1);
            }
        }
    });
    std::vector<std::thread> flood;
    for (int c = 0; c < 4; ++c) {
        flood.emplace_back([&] {
            std::string batch;
            for (int i = 0; i < 50; ++i) {
                batch += cdutest::requestText(cdu.web, "POST", "/key",
                                              {{"Host", host}, {"Cookie", hostile}}, "A", true);
            }
            while (!stopping) {
                cdutest::RawConnection connection(cdu.web, net.from(1));
                while (!stopping && connection.send(batch)) {
                    // Its answers, so that the server never waits on this side either.
                    std::string answers;
                    cdutest::receiveUntil(connection.handle(), answers, [](const std::string& t) {
                        std::size_t n = 0;
                        for (std::size_t at = t.find("HTTP/1.1"); at != std::string::npos;
                             at = t.find("HTTP/1.1", at + 1)) {
                            ++n;
                        }
                        return n >= 50;
                    });
                    flooded += 50;
                }
            }
        });
    }
    std::this_thread::sleep_for(500ms);
    int taken = 0;
    for (int i = 0; i < 50; ++i) {
        HttpAnswer answer = cdu.from(0, "POST", "/key", {{"Cookie", tablet}}, "B");
        taken += answer.status == 204 ? 1 : 0;
        EXPECT_EQ(answer.status, 204) << i << ": " << answer.body;
        std::this_thread::sleep_for(20ms);
    }
    stopping = true;
    for (auto& t : flood) {
        t.join();
    }
    gauge.join();
    EXPECT_EQ(taken, 50);
    EXPECT_EQ(tabletKeys.load(), 50);
    // A flood: ten times the tablet's keys at least (Wine's sockets send a few thousand).
    EXPECT_GE(flooded.load(), 500);
    std::printf("%ld keys of the flood sent; the tablet's %d of 50 taken\n", flooded.load(), taken);
    EXPECT_EQ(cdu.end(), 0);
}

}  // namespace
