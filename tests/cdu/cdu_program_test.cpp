// tavisk-cdu as a program: listens, dumps what it receives, sends key words given on the command
// line and on standard input (which may be a pipe, empty or closed), and ends when told.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/cdu/cdu_program.h"

namespace {

using namespace std::chrono_literals;
using cdutest::CduProgram;

const std::string kPage = "PAGE:MENU:::" + std::string(":#00FF00!<FMC") + ":#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!:#00FF00!" +
                          ":#00FF00!:#00FF00!:#00FF00!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!:#FFFFFF!" +
                          ":#FFFFFF!";

TEST(CduProgram, DumpsPagesAndSendsCommandLineKeysAfterTheFirstPage) {
    CduProgram cdu({"--dump", "--once", "--exit-after", "60", "--key-pause", "10", "--keys",
                    "A lsk1 req_page"},
                   CduProgram::Input::Empty);
    ASSERT_TRUE(cdu.connect());
    EXPECT_FALSE(cdu.anythingWithin(300));  // no keys before the gauge has shown a page
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    EXPECT_EQ(cdu.keys(3), std::string("btnA_A\0btnA_lsk1\0req_page\0", 26));
    // A message split across two sends is still one.
    ASSERT_TRUE(cdu.send("PAGE:MENU:A::"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(cdu.send(std::string("D\0", 2)));
    cdu.hangUp();
    EXPECT_EQ(cdu.finish(), kPage + "\nPAGE:MENU:A::D\n");
    EXPECT_EQ(cdu.status, 0);
}

TEST(CduProgram, SendsKeyWordsReadFromAPipeOnceTheGaugeIsThere) {
    CduProgram cdu({"--dump", "--look", "boeing", "--once", "--exit-after", "60"},
                   CduProgram::Input::Text, "initref  lsk2\n\tB del\n");
    ASSERT_TRUE(cdu.connect());
    EXPECT_EQ(cdu.keys(4), std::string("btnB_initref\0btnB_lsk2\0btnB_B\0btnB_del\0", 39));
    cdu.hangUp();
    EXPECT_EQ(cdu.finish(), "");
    EXPECT_EQ(cdu.status, 0);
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

// A gauge that went and came back gets no hint; one that stays away gets it once.
TEST(CduProgram, HintsAtTheReconnectSettingWhenTheGaugeStaysAway) {
    const std::string hint = "Reconnect=1 under";
    auto hints = [&](const std::string& text) {
        int n = 0;
        for (std::size_t at = text.find(hint); at != std::string::npos;
             at = text.find(hint, at + 1)) {
            ++n;
        }
        return n;
    };
    // Some 17 s of the test, and time to spare.
    CduProgram cdu({"--dump", "--exit-after", "25"}, CduProgram::Input::Empty);
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    cdu.hangUp();
    ASSERT_TRUE(cdu.connect());  // back within the wait
    ASSERT_TRUE(cdu.send(kPage + '\0'));
    std::this_thread::sleep_for(6s);
    EXPECT_EQ(hints(cdu.errorText()), 0) << cdu.errorText();

    auto gone = std::chrono::steady_clock::now();
    cdu.hangUp();
    auto end = gone + 30s;
    while (hints(cdu.errorText()) == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - gone, 5s);
    std::this_thread::sleep_for(6s);  // shown once, not again every wait
    std::string errors = cdu.errorText();
    EXPECT_EQ(hints(errors), 1) << errors;
    EXPECT_NE(errors.find("HKEY_CURRENT_USER\\SOFTWARE\\Orrimel\\TaviskMobile\\1.0"),
              std::string::npos);
}

TEST(CduProgram, RefusesUnknownOptions) {
    const std::vector<std::vector<std::string>> refused = {{"--look", "airline"},
                                                           {"--port", "70000"},
                                                           {"--exit-after", "soon"},
                                                           {"--what"},
                                                           {"--web"},
                                                           {"--web", ":3002"},
                                                           {"--web", "127.0.0.1:70000"},
                                                           {"--web", "localhost:port"}};
    for (const std::vector<std::string>& arguments : refused) {
        CduProgram cdu(arguments, CduProgram::Input::Empty);
        EXPECT_EQ(cdu.finish(), "");
        EXPECT_NE(cdu.status, 0) << arguments[0];
    }
}

}  // namespace
