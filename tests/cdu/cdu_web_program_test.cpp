// tavisk-cdu --web as a program, the test playing both the gauge and the browsers: pages of the
// gauge reach the browsers, keys of the browsers reach the gauge, and refused ones never do.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "platform/net.h"
#include "tests/cdu/cdu_program.h"
#include "tests/cdu/event_stream.h"

namespace {

using cdutest::CduProgram;
using cdutest::EventStream;

// Builds a page without the zero byte that ends a message, so one string serves both for sending,
// where the caller adds '\0', and for comparing with the dump, which ends each page with a
// newline. The title is followed by 24 fields with a colour and no text, so only the title tells
// two pages apart.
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

// Posts one key and waits for the answer. Without an answer it returns -1, which fails a check for
// 400 or more, so a broken connection does not pass for a refusal.
int post(int port, const std::string& body) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(20));
    auto answer = client.Post("/key", body, "text/plain");
    return answer ? answer->status : -1;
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
    // waitFor returns the place just past its match. The later waits start from `at`, so the
    // "waiting" sent before the gauge came cannot satisfy the wait after the hang-up.
    std::size_t at = browser.waitFor("data: connected");
    ASSERT_NE(at, std::string::npos) << browser.received();
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    at = browser.waitFor("\"text\":\"MENU\"", at);
    ASSERT_NE(at, std::string::npos) << browser.received();

    // Each check makes its own post, so a word goes out twice: the first check rules out
    // acceptance and -1, the second a 503 or other server error.
    for (const std::string& refused :
         {std::string("BOGUS"), std::string("initref"), std::string("a"), std::string(""),
          std::string(4096, 'A'), std::string("DATA\n")}) {
        EXPECT_GE(post(web, refused), 400) << refused.substr(0, 20);
        EXPECT_LT(post(web, refused), 500) << refused.substr(0, 20);
    }
    // Each post returns only once answered, which fixes the order. The gauge then reads 10 + 7 +
    // 10 = 27 bytes, zero bytes included.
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

TEST(CduWebProgram, ListensOnLoopbackAndWarnsOfAnyOtherAddress) {
    {
        CduProgram cdu({"--exit-after", "0.5", "--web", "0"}, CduProgram::Input::Empty);
        EXPECT_GT(cdu.webPort(), 0) << cdu.errorText();
        cdu.finish();
        EXPECT_EQ(cdu.status, 0);
        EXPECT_EQ(cdu.errorText().find("warning"), std::string::npos) << cdu.errorText();
    }
    {
        // Port 0 again lets the system choose, so only the address differs from the quiet case
        // above.
        CduProgram cdu({"--exit-after", "0.5", "--web", "0.0.0.0:0"}, CduProgram::Input::Empty);
        cdu.finish();
        EXPECT_EQ(cdu.status, 0);
        EXPECT_NE(cdu.errorText().find("tavisk-cdu: warning: the web CDU listens on 0.0.0.0: "
                                       "anyone on that network can press the keys\n"),
                  std::string::npos)
            << cdu.errorText();
    }
}

TEST(CduWebProgram, EndsWithAnErrorWhenItsWebPortIsTaken) {
    uint16_t taken = 0;
    platform::SocketHandle holder = platform::listenLoopback(0, taken);
    ASSERT_NE(holder, platform::kInvalidSocket);
    CduProgram cdu({"--exit-after", "30", "--web", "127.0.0.1:" + std::to_string(taken)},
                   CduProgram::Input::Empty);
    cdu.finish();
    // Released only after the program has ended, so the port stays taken for its whole run.
    platform::closeSocket(holder);
    EXPECT_NE(cdu.status, 0);
    EXPECT_NE(cdu.errorText().find("cannot listen on 127.0.0.1:" + std::to_string(taken)),
              std::string::npos)
        << cdu.errorText();
}

}  // namespace
