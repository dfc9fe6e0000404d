// tavisk-cdu as a program: listens, dumps what it receives, sends key words given on the command
// line and on standard input (which may be a pipe, empty or closed), and ends when told.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tavisk_version.h"
#include "tests/cdu/cdu_program.h"

namespace {

using namespace std::chrono_literals;
using cdutest::CduProgram;

const std::string kPage = "PAGE:MENU:::" + std::string(":#00FF00!<FMC") + ":#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!";
const std::string kBoeingPage = "PAGE:INIT/REF INDEX:1/1::<IDENT" + std::string(29, ':');

TEST(CduProgram, DumpsPagesAndSendsCommandLineKeysAfterTheFirstPage) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "60", "--key-pause", "10", "--keys",
                    "A lsk1 req_page"},
                   CduProgram::Input::Empty);
    ASSERT_TRUE(cdu.connect());
    EXPECT_FALSE(cdu.anythingWithin(300));  // no keys before the gauge has shown a page
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.keys(2), std::string("btnA_A\0btnA_lsk1\0", 17));
    // The page request went too: the gauge answered it with its page, which the dump shows.
    EXPECT_EQ(cdu.pageRequestsAnswered(1), 1);
    // A message split across two sends is still one.
    ASSERT_TRUE(cdu.send("PAGE:MENU:A::"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(cdu.send(std::string("D\0", 2)));
    cdu.hangUp();
    EXPECT_EQ(cdu.finish(), kPage + "\n" + kPage + "\nPAGE:MENU:A::D\n");
    EXPECT_EQ(cdu.status, 0);
}

// Words typed with no gauge connected are dropped with a note, not kept for the next gauge;
// a word that is no key of the look says so and sends nothing.
TEST(CduProgram, DropsWordsTypedWhileNoGaugeIsConnectedAndSaysWhy) {
    CduProgram cdu({"--dump", "--look", "boeing", "--once", "--exit-after", "60", "--keys", "lsk2"},
                   CduProgram::Input::Text, "initref  foo\n\tk DEL\n");
    auto noted = [&cdu] {
        const std::string errors = cdu.errorText();
        return errors.find("tavisk-cdu: no gauge connected, key not sent: initref\n") !=
                   std::string::npos &&
               errors.find("tavisk-cdu: not a key of the Boeing CDU: foo\n") != std::string::npos &&
               errors.find("tavisk-cdu: no gauge connected, key not sent: K\n") !=
                   std::string::npos &&
               errors.find("tavisk-cdu: no gauge connected, key not sent: del\n") !=
                   std::string::npos;
    };
    for (int i = 0; i < 2000 && !noted(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(noted()) << cdu.errorText();
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kBoeingPage + '\0'));
    // The first key the gauge gets is the command line's, not one typed before it came.
    EXPECT_EQ(cdu.keys(1), std::string("btnB_lsk2\0", 10));
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

// Without a look, no word is a key before a gauge has told its look; the command line's keys
// then go with the letter of the gauge's look.
TEST(CduProgram, WithoutALookSendsTheKeysOfTheGaugesLook) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "60", "--keys", "lsk2 legs"},
                   CduProgram::Input::Text, "legs\n");
    auto noted = [&cdu] {
        return cdu.errorText().find("tavisk-cdu: no gauge connected, key not sent: legs\n") !=
               std::string::npos;
    };
    for (int i = 0; i < 2000 && !noted(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(noted()) << cdu.errorText();
    EXPECT_NE(cdu.errorText().find("listening on 127.0.0.1:"), std::string::npos);
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kBoeingPage + '\0'));
    EXPECT_EQ(cdu.keys(2), std::string("btnB_lsk2\0btnB_legs\0", 20));
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
    EXPECT_NE(cdu.errorText().find("tavisk-cdu: the gauge has the Boeing look\n"),
              std::string::npos)
        << cdu.errorText();
}

TEST(CduProgram, EndsAfterItsTimeWithStandardInputClosed) {
    auto start = std::chrono::steady_clock::now();
    CduProgram cdu({"--dump", "--exit-after", "1"}, CduProgram::Input::Closed);
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.finish(), kPage + "\n");
    EXPECT_EQ(cdu.status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// No gauge since the start: after 15 s it says once what to check, the Reconnect setting
// among it. A gauge that went and came back gets no word; one that stays away gets it once,
// 5 s after it went. (That a gauge in time silences the start hint is the hints' unit test.)
TEST(CduProgram, SaysOnceWhatToCheckWhenNoGaugeComesOrItStaysAway) {
    const std::string start = "tavisk-cdu: no gauge has connected yet.";
    const std::string gone = "tavisk-cdu: the gauge closed its connection and has not come back";
    const auto started = std::chrono::steady_clock::now();
    // Some 32 s of the test, and time to spare.
    CduProgram cdu({"--dump", "--exit-after", "45", "--keys", "A"}, CduProgram::Input::Empty);
    auto waitFor = [&](const std::string& part) {
        auto end = std::chrono::steady_clock::now() + 40s;
        while (count(cdu.errorText(), part) == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
        }
    };
    waitFor(start);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 15s);
    std::string errors = cdu.errorText();
    EXPECT_EQ(count(errors, start), 1) << errors;
    EXPECT_NE(errors.find("Reconnect=1 under\n  "
                          "HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0"),
              std::string::npos)
        << errors;

    // A gauge that comes late still gets its keys; gone and back within the wait: no word.
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.keys(1), std::string("btnA_A\0", 7));
    cdu.hangUp();
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(count(cdu.errorText(), gone), 0) << cdu.errorText();

    auto left = std::chrono::steady_clock::now();
    cdu.hangUp();
    waitFor(gone);
    EXPECT_GE(std::chrono::steady_clock::now() - left, 5s);
    std::this_thread::sleep_for(6s);  // said once, not again every wait
    errors = cdu.errorText();
    EXPECT_EQ(count(errors, gone), 1) << errors;
    EXPECT_NE(
        errors.find("the simulator has\n  ended, or the aircraft with the gauge was unloaded"),
        std::string::npos)
        << errors;
    EXPECT_EQ(count(errors, start), 1) << errors;
#ifndef _WIN32
    ASSERT_EQ(::kill(static_cast<pid_t>(cdu.processId()), SIGINT), 0);  // no need to wait more
#endif
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduProgram, RefusesWrongArgumentsSayingWhy) {
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> refused = {
        {{"--look", "airbsu"}, "--look takes airbus or boeing, not \"airbsu\""},
        {{"--look"}, "--look needs airbus or boeing"},
        {{"--port", "70000"}, "--port takes a port number 0-65535, not \"70000\""},
        {{"--exit-after", "soon"}, "--exit-after takes seconds, not \"soon\""},
        {{"--what"}, "unknown option --what"},
        {{"--keys"}, "--keys needs key words"},
        {{"--open-browser"}, "--open-browser needs --web"},
        {{"--web"}, "--web needs [ADDR:]PORT"},
        {{"--web", ":3002"}, "--web takes [ADDR:]PORT, not \":3002\""},
        {{"--web", "127.0.0.1:70000"}, "--web takes [ADDR:]PORT"},
        {{"--web", "localhost:port"}, "--web takes [ADDR:]PORT"}};
    for (const Case& c : refused) {
        CduProgram cdu(c.arguments, CduProgram::Input::Empty);
        EXPECT_EQ(cdu.finish(), "");
        EXPECT_EQ(cdu.status, 2) << c.arguments[0];
        const std::string errors = cdu.errorText();
        EXPECT_EQ(errors.rfind("tavisk-cdu: " + c.reason, 0), 0u) << errors;
        EXPECT_EQ(errors.find("usage:"), std::string::npos) << errors;  // the reason, not all
    }

    CduProgram help({"--help"}, CduProgram::Input::Empty);
    EXPECT_NE(help.finish().find("usage: tavisk-cdu"), std::string::npos);
    EXPECT_EQ(help.status, 0);

    CduProgram version({"--version"}, CduProgram::Input::Empty);
    EXPECT_EQ(version.finish(), "tavisk-cdu " TAVISK_VERSION_TEXT "\n");
    EXPECT_EQ(version.status, 0);
}

TEST(CduProgram, SaysInWordsThatItsGaugePortIsTaken) {
    int error = 0;
    ASSERT_TRUE(platform::netStartup(error));
    uint16_t taken = 0;
    platform::SocketHandle holder = platform::listenLoopback(0, taken);
    ASSERT_NE(holder, platform::kInvalidSocket);
    CduProgram cdu({"--exit-after", "30", "--port", std::to_string(taken)},
                   CduProgram::Input::Empty);
    cdu.finish();
    platform::closeSocket(holder);
    platform::netCleanup();
    EXPECT_EQ(cdu.status, 1);
    const std::string errors = cdu.errorText();
#ifdef _WIN32
    // What a pilot runs on Windows, not a developer's script.
    const std::string why =
        ": the port is in use: is another tablet CDU window, or the Tavisk Mobile phone app's "
        "server, running? Close it and start this one again\n";
#else
    const std::string why =
        ": the port is in use (is another tavisk-cdu or scripts/run.sh "
        "running?)\n";
#endif
    EXPECT_NE(errors.find("tavisk-cdu: cannot listen on 127.0.0.1:" + std::to_string(taken) + why),
              std::string::npos)
        << errors;
}

}  // namespace
