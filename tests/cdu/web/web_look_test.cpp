// The web CDU's look: forced by --look, or taken from the gauge's pages and switched by a gauge
// of the other look; told to the browsers (the page, the look event, a mismatch) and used to
// check and send their keys. The server in this process, then tavisk-cdu as a program with the
// test playing the gauges and the browsers.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <mutex>
#include <string>
#include <vector>

#include "cdu/web/web_server.h"
#include "tests/cdu/cdu_program.h"
#include "tests/cdu/page_messages.h"
#include "tests/cdu/web/http_client.h"

namespace {

using cdu::KeyResult;
using cdu::Look;
using cdutest::airbusPage;
using cdutest::boeingPage;
using cdutest::CduProgram;
using cdutest::EventStream;
using cdutest::repeat;

std::string lookEvent(const std::string& keys, const std::string& gauge, bool forced, bool hadGauge,
                      const std::string& mismatch = "") {
    return std::string("event: look\ndata: {\"keys\":\"") + keys + "\",\"gauge\":\"" + gauge +
           "\",\"forced\":" + (forced ? "true" : "false") +
           ",\"hadGauge\":" + (hadGauge ? "true" : "false") + ",\"mismatch\":\"" + mismatch +
           "\",\"gaugeLate\":false}\n\n";
}

// A server started with a look or none, whose sink takes every key.
class LookServer {
  public:
    explicit LookServer(std::optional<Look> look)
        : server(look, [this](const std::string& word, const std::string&) {
              std::lock_guard<std::mutex> lock(m);
              words.push_back(word);
              return KeyResult::Queued;
          }) {
        std::string error;
        started = server.start({"127.0.0.1", 0}, error);
        EXPECT_TRUE(started) << error;
    }
    int port() const { return server.port(); }
    cdutest::HttpAnswer press(const std::string& word) { return cdutest::post(port(), word); }
    std::string pageLook() {
        cdutest::HttpAnswer page = cdutest::httpRequest(port(), "GET", "/");
        std::size_t at = page.body.find("data-look=\"");
        return at == std::string::npos
                   ? "(none)"
                   : page.body.substr(at + 11, page.body.find('"', at + 11) - at - 11);
    }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(m);
        return words;
    }

    cdu::WebServer server;
    bool started = false;

  private:
    std::mutex m;
    std::vector<std::string> words;
};

TEST(CduWebLook, WithoutALookTakesEachGaugesOwn) {
    LookServer web(std::nullopt);
    ASSERT_TRUE(web.started);
    EventStream browser(web.port());
    std::size_t at = browser.waitFor(lookEvent("", "", false, false));
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(web.pageLook(), "");
    // No look yet: no key is a key, and no gauge is there to take it.
    cdutest::HttpAnswer refused = web.press("A");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, "the gauge is not connected\n");

    web.server.gaugeConnected(true);
    at = browser.waitFor(lookEvent("", "", false, true), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    web.server.showPage(boeingPage("LEGS"));
    at = browser.waitFor(lookEvent("boeing", "boeing", false, true), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    at = browser.waitFor("\"text\":\"LEGS\"", at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(web.pageLook(), "boeing");
    EXPECT_EQ(web.press("legs").status, 204);
    EXPECT_EQ(web.press("DATA").status, 400);

    // The gauge goes: the keys stay Boeing's; a gauge of the other look switches them.
    web.server.gaugeConnected(false);
    at = browser.waitFor(lookEvent("boeing", "", false, true), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    web.server.gaugeConnected(true);
    web.server.showPage(airbusPage("MENU"));
    at = browser.waitFor(lookEvent("airbus", "airbus", false, true), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    at = browser.waitFor("\"text\":\"MENU\"", at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(web.pageLook(), "airbus");
    EXPECT_EQ(web.press("DATA").status, 204);
    EXPECT_EQ(web.press("legs").status, 400);
    EXPECT_EQ(web.received(), (std::vector<std::string>{"legs", "DATA"}));

    // A browser that comes now starts with the look as it is.
    EventStream late(web.port());
    EXPECT_NE(late.waitFor(lookEvent("airbus", "airbus", false, true)), std::string::npos)
        << late.received();
}

TEST(CduWebLook, AForcedLookNamesAGaugeOfTheOtherAndShowsNoneOfItsPages) {
    LookServer web(Look::Boeing);
    ASSERT_TRUE(web.started);
    EventStream browser(web.port());
    std::size_t at = browser.waitFor(lookEvent("boeing", "", true, false));
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(web.pageLook(), "boeing");

    web.server.gaugeConnected(true);
    web.server.showPage(airbusPage("MENU"));
    const std::string mismatch =
        "The aircraft has the Airbus gauge; tavisk-cdu was started for Boeing";
    at = browser.waitFor(lookEvent("boeing", "airbus", true, true, mismatch), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    cdutest::HttpAnswer refused = web.press("legs");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, mismatch + "\n");
    EXPECT_EQ(web.press("DATA").status, 503);

    // Its pages are no pages here; a gauge of the forced look ends the mismatch.
    web.server.gaugeConnected(false);
    at = browser.waitFor(lookEvent("boeing", "", true, true), at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    web.server.gaugeConnected(true);
    web.server.showPage(boeingPage("LEGS"));
    at = browser.waitFor("\"text\":\"LEGS\"", at);
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(browser.received().find("MENU"), std::string::npos);
    EXPECT_NE(browser.received().find(lookEvent("boeing", "boeing", true, true)),
              std::string::npos);
    EXPECT_EQ(web.press("legs").status, 204);
    EXPECT_EQ(web.received(), std::vector<std::string>{"legs"});
}

#ifndef _WIN32
// The program: the keys of each gauge go with that gauge's look letter; a key pressed before
// any gauge has told a look is not sent. (Ended by Ctrl-C, as a pilot ends it; under Wine the
// browser test switches between two gauges.)
TEST(CduWebLook, TheProgramSendsEachGaugeTheKeysOfItsLook) {
    CduProgram cdu({"--dump", "--exit-after", "60", "--web", "0"}, CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    EXPECT_NE(cdu.errorText().find("listening on 127.0.0.1:"), std::string::npos);
    EXPECT_NE(cdu.errorText().find(", the look of the gauge that connects\n"), std::string::npos)
        << cdu.errorText();
    EventStream browser(web);
    EXPECT_EQ(cdutest::post(web, "A").status, 503);  // no gauge, no look: nothing to send it to

    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(boeingPage("LEGS") + '\0'));
    std::size_t at = browser.waitFor("\"text\":\"LEGS\"");
    ASSERT_NE(at, std::string::npos) << browser.received();
    EXPECT_EQ(cdutest::post(web, "legs").status, 204);
    EXPECT_EQ(cdutest::post(web, "A").status, 204);
    EXPECT_EQ(cdu.keys(2), std::string("btnB_legs\0btnB_A\0", 17));
    cdu.hangUp();

    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(airbusPage("MENU") + '\0'));
    ASSERT_NE(browser.waitFor("\"text\":\"MENU\"", at), std::string::npos) << browser.received();
    EXPECT_EQ(cdutest::post(web, "legs").status, 400);
    EXPECT_EQ(cdutest::post(web, "DATA").status, 204);
    EXPECT_EQ(cdu.keys(1), std::string("btnA_DATA\0", 10));
    const std::string errors = cdu.errorText();
    std::size_t boeing = errors.find("tavisk-cdu: the gauge has the Boeing look\n");
    EXPECT_NE(boeing, std::string::npos) << errors;
    EXPECT_NE(errors.find("tavisk-cdu: the gauge has the Airbus look\n", boeing), std::string::npos)
        << errors;
    cdu.hangUp();
    ASSERT_EQ(::kill(static_cast<pid_t>(cdu.processId()), SIGINT), 0);
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}
#endif

TEST(CduWebLook, TheProgramSendsNoKeyToAGaugeOfTheOtherLookThanTheForcedOne) {
    CduProgram cdu({"--dump", "--look", "airbus", "--once", "--exit-after", "60", "--web", "0",
                    "--keys", "DATA"},
                   CduProgram::Input::Empty);
    int web = cdu.webPort();
    ASSERT_GT(web, 0) << cdu.errorText();
    ASSERT_TRUE(cdu.connect());
    ASSERT_TRUE(cdu.send(boeingPage("LEGS") + '\0'));
    const std::string mismatch =
        "The aircraft has the Boeing gauge; tavisk-cdu was started for Airbus";
    auto said = [&] { return cdu.errorText().find(mismatch) != std::string::npos; };
    for (int i = 0; i < 2000 && !said(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(said()) << cdu.errorText();
    // The web side hears of the gauge's look just after the console: a key in between is
    // refused as meant for a gauge that has another look now, then in the mismatch's words.
    cdutest::HttpAnswer refused = cdutest::post(web, "DATA");
    for (int i = 0; i < 200 && refused.status == 503 && refused.body != mismatch + "\n"; ++i) {
        EXPECT_EQ(refused.body, "the gauge has another look now: key not sent\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        refused = cdutest::post(web, "DATA");
    }
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.body, mismatch + "\n");
    // Neither the command line's key nor the browser's reached it.
    EXPECT_FALSE(cdu.anythingWithin(1500));
    cdu.hangUp();
    cdu.finish();
    EXPECT_EQ(cdu.status, 0);
}

}  // namespace
