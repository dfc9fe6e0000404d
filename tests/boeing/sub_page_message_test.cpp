// The page number of a page message is the one of the lines it carries: a key that changes the
// sub-page or the page is sent at once with the lines already drawn, and the new number comes
// with the new lines at the next drawing.
#include <functional>
#include <string>

#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "tests/boeing/boeing_fixture.h"
#include "tests/support/page_field.h"

namespace {

using boeingtest::BoeingPages;
using fmc::FunctionKey;
using testsupport::field;

std::string message(boeing::BoeingFMC& look) {
    char buffer[serverlink::kPageBufferSize];
    serverlink::buildBoeingPage(look, buffer, sizeof buffer);
    return buffer;
}

// Everything after the page number: the scratchpad row and the lines.
std::string afterNumber(const std::string& text) {
    std::size_t at = 0;
    for (int n = 0; n < 3 && at != std::string::npos; ++n) {
        at = text.find(':', at);
        at = at == std::string::npos ? at : at + 1;
    }
    return at == std::string::npos ? "" : text.substr(at);
}

class SubPageMessages : public BoeingPages {
  protected:
    void runways(nav::AirportInfo& airport, int count) {
        textutil::copyText(airport.ident, "KSEA");
        airport.runwayCount = count;
        for (int i = 0; i < count; ++i) {
            std::snprintf(airport.runways[i].designation, sizeof airport.runways[i].designation,
                          "%02d", i + 1);
        }
    }
};

TEST_F(SubPageMessages, NumberTravelsWithTheLinesItBelongsTo) {
    struct Case {
        const char* name;
        std::function<void()> setUp;  // the page's data
        int32_t page;
        uint32_t subPage;
        FunctionKey key;
        const char* before;  // the number drawn
        const char* after;   // the number drawn at the next update
    };
    const Case cases[] = {
        {"RTE next", [this] { setPlan(7, 1); }, boeing::kRoutePage, 0, FunctionKey::NextPage, "1/3",
         "2/3"},
        {"RTE prev", [this] { setPlan(7, 1); }, boeing::kRoutePage, 0, FunctionKey::PrevPage, "1/3",
         "3/3"},
        {"RTE next from the last", [this] { setPlan(7, 1); }, boeing::kRoutePage, 2,
         FunctionKey::NextPage, "3/3", "1/3"},
        {"LEGS next", [this] { setPlan(9, 1); }, boeing::kLegsPage, 0, FunctionKey::NextPage, "1/2",
         "2/2"},
        {"LEGS prev", [this] { setPlan(9, 1); }, boeing::kLegsPage, 1, FunctionKey::PrevPage, "2/2",
         "1/2"},
        {"DEPARTURES next", [this] { runways(look->workingAirport, 12); }, boeing::kDeparturesPage,
         0, FunctionKey::NextPage, "1/3", "2/3"},
        {"RUNWAYS prev", [this] { runways(look->workingAirport, 7); }, boeing::kRunwaysPage, 0,
         FunctionKey::PrevPage, "1/2", "2/2"},
        {"LEGS to RTE", [this] { setPlan(9, 1); }, boeing::kLegsPage, 1, FunctionKey::Route, "2/2",
         "1/3"},
        {"RTE to POS INIT", [this] { setPlan(7, 1); }, boeing::kRoutePage, 1, FunctionKey::InitRef,
         "2/3", "1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look = std::make_unique<boeingtest::MirrorLook>();
        c.setUp();
        draw(c.page, c.subPage);
        std::string drawn = message(*look);
        ASSERT_EQ(field(drawn, 2), c.before) << drawn;

        look->functionKey(c.key);
        std::string atOnce = message(*look);
        EXPECT_EQ(atOnce, drawn) << "the key's message carries the lines drawn before it";

        look->update();
        std::string next = message(*look);
        EXPECT_EQ(field(next, 2), c.after) << next;
        EXPECT_NE(afterNumber(next), afterNumber(drawn)) << "new lines with the new number";
    }
}

}  // namespace
