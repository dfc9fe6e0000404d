// SELECT DESIRED WPT: the candidates drawn five per sub-page, a choice handed to the search's
// purpose, and <RETURN to where the search started.
#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "tests/boeing/boeing_fixture.h"
#include "tests/support/page_field.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;

void setCandidate(nav::Candidate& c, const char* icao, float distance, double frequency) {
    c = nav::Candidate{};
    textutil::copyText(c.icao, icao);
    c.distance = distance;
    c.frequency = frequency;
}

TEST_F(BoeingPages, CandidatesFivePerSubPageWithKindFrequencyAndDistance) {
    setCandidate(look->candidates[0], "VK1    SEA", 12.9f, 116.8);
    setCandidate(look->candidates[1], "NK1    BF", 3.2f, 362.0);
    setCandidate(look->candidates[2], "WK1    MALAY", 40.0f, 0.0);
    setCandidate(look->candidates[3], "AK1    KSEA", 0.4f, 0.0);
    setCandidate(look->candidates[4], "VCY    TWN", 250.5f, 114.0);
    setCandidate(look->candidates[5], "NK1    HFN", 99.0f, 1025.5);
    setCandidate(look->candidates[6], "WK1    SHR", 7.0f, 0.0);
    // Seven candidates make two sub-pages, five rows and then two.
    look->candidateCount = 7;
    struct Row {
        const char* ident;
        const char* data;
        const char* kind;
        const char* distance;
    };
    // The frequency follows the kind: three decimals for a VOR, one for an NDB, dashes for an
    // intersection and nothing for an airport. Distances lose their fraction and are not rounded:
    // 12.9 gives 12 and 0.4 gives 0.
    const std::vector<std::vector<Row>> pages = {
        {{"SEA", "116.800", "VOR", "12 NM"},
         {"BF", "362.0", "NDB", "3 NM"},
         {"MALAY", "---", "INT", "40 NM"},
         {"KSEA", "", "A", "0 NM"},
         {"TWN", "114.000", "VOR", "250 NM"}},
        {{"HFN", "1025.5", "NDB", "99 NM"}, {"SHR", "---", "INT", "7 NM"}},
    };
    for (size_t p = 0; p < pages.size(); ++p) {
        draw(boeing::kSelectWaypointPage, static_cast<uint32_t>(p));
        EXPECT_STREQ(look->getTitle(), "SELECT DESIRED WPT");
        EXPECT_EQ(pageNumber(), std::to_string(p + 1) + "/2");
        // multiplesTop is the index of the first candidate drawn: 0 on the first sub-page, 5 on
        // the second.
        EXPECT_EQ(look->multiplesTop, static_cast<int32_t>(p * 5));
        for (int row = 1; row <= 5; ++row) {
            SCOPED_TRACE("sub-page " + std::to_string(p + 1) + " row " + std::to_string(row));
            size_t r = static_cast<size_t>(row) - 1;
            // The second sub-page has candidates for rows 1 and 2 only; the rows below must not
            // keep text from the first one.
            if (r >= pages[p].size()) {
                EXPECT_EQ(label(fmc::left(row)), "");
                EXPECT_EQ(data(fmc::right(row)), "");
                continue;
            }
            const Row& expected = pages[p][r];
            EXPECT_EQ(label(fmc::left(row)), expected.ident);
            EXPECT_EQ(data(fmc::left(row)), expected.data);
            EXPECT_EQ(label(fmc::right(row)), expected.kind);
            EXPECT_EQ(data(fmc::right(row)), expected.distance);
        }
        EXPECT_EQ(data(fmc::left(6)), "<RETURN");
    }
}

// ---------------------------------------------------------------- choices on the stand-in

class SelectKeys : public BoeingFlight {
  protected:
    void SetUp() override {
        BoeingFlight::SetUp();
        settle();
    }
    // An insertion of `ident` on LEGS sub-page `subPage` row `key` that finds several matches;
    // ends on SELECT DESIRED WPT drawn.
    void insertAmbiguous(const char* ident, uint32_t subPage, int key) {
        show(boeing::kLegsPage, subPage);
        type(ident);
        look->lineSelect(key);
        // Several matches are recognised by the page change, which comes before the new lines are
        // drawn. The tick after it draws them, so that callers can check labels.
        ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kSelectWaypointPage; }));
        tick();
    }
};

TEST_F(SelectKeys, BothKeysOfARowChooseItsCandidate) {
    // Fixes what the search finds, so the typed X need not match anything and BTG is sure to be on
    // row 3.
    gps->overrideSearchResults({"VK1    SEA", "VK1    OLM", "VK1    BTG"});
    for (int key : {fmc::k3L, fmc::k3R}) {
        SCOPED_TRACE(key);
        // The first key's choice has already put BTG into the plan, so each key starts again from
        // the same route.
        setRoute({"A      KSEA", "VK1    SEA", "WK1    MALAY", "A      KPDX"}, 1);
        tick();
        tick();
        // LEGS starts at the active waypoint, here SEA at index 1, so row 2 is MALAY and the
        // chosen BTG has to land between the two.
        insertAmbiguous("X", 0, fmc::k2L);
        ASSERT_EQ(label(fmc::left(3)), "BTG");
        look->lineSelect(key);
        EXPECT_EQ(route(), "KSEA SEA BTG MALAY KPDX");
        EXPECT_EQ(look->currentPage, boeing::kLegsPage);
        EXPECT_STREQ(look->getScratchpad(), "");
    }
}

TEST_F(SelectKeys, ARowWithoutACandidateDoesNothing) {
    insertAmbiguous("TWN", 0, fmc::k2L);
    ASSERT_EQ(look->candidateCount, 2);
    // TWN has two matches, so rows 3 and 5 are empty, and 6R has no function here. The page is not
    // shown again between the keys: none of them may leave it or use up the entry.
    for (int key : {fmc::k3L, fmc::k5R, fmc::k6R}) {
        look->lineSelect(key);
    }
    EXPECT_EQ(look->currentPage, boeing::kSelectWaypointPage);
    EXPECT_EQ(route(), "KSEA SEA OLM MALAY BTG KPDX");
    EXPECT_STREQ(look->getScratchpad(), "TWN");
}

TEST_F(SelectKeys, ReturnGoesBackToWhereTheSearchStarted) {
    struct Case {
        const char* what;
        int32_t purpose;
        int32_t returnPage;
        uint32_t returnIndex;
        int32_t expectedPage;
        uint32_t expectedIndex;
    };
    // Purposes 9 and 10 go back to the DATA page whatever return page is stored; their cases store
    // LEGS sub-page 2 to prove that it is ignored. The other purposes use the stored page and
    // index, even 5.
    const Case cases[] = {
        {"insertion from LEGS sub-page 2", 1, boeing::kLegsPage, 1, boeing::kLegsPage, 1},
        {"place / bearing / distance from RTE", 2, boeing::kRoutePage, 2, boeing::kRoutePage, 2},
        {"direct-to from LEGS", 3, boeing::kLegsPage, 0, boeing::kLegsPage, 0},
        {"VOR of the DATA page", 9, boeing::kLegsPage, 1, boeing::kDataIndexPage, 0},
        {"NDB of the DATA page", 10, boeing::kLegsPage, 1, boeing::kDataIndexPage, 0},
        {"a purpose without a page here", 5, boeing::kRoutePage, 1, boeing::kRoutePage, 1},
    };
    // A plan long enough for the sub-pages the searches start from: LEGS 1/3, RTE 1/4.
    std::vector<sim::GpsPlanWaypoint> plan = {fmctest::waypoint(*gps, "A      KSEA")};
    // Twelve user waypoints, U00 to U11, each 0.1 degree south of the one before, make a plan of
    // 14 with the two airports. RTE lists 12 of them on three sub-pages after its summary.
    for (int i = 0; i < 12; ++i) {
        char ident[8];
        std::snprintf(ident, sizeof ident, "U%02d", i);
        plan.push_back(sim::GpsStandIn::userWaypoint(ident, 47.3 - 0.1 * i, -122.4));
    }
    plan.push_back(fmctest::waypoint(*gps, "A      KPDX"));
    gps->setPlan(plan, 1);
    ASSERT_TRUE(tickUntil([&] { return look->planCount == plan.size(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        look->searchPurpose = c.purpose;
        look->returnPage = c.returnPage;
        look->returnPageIndex = c.returnIndex;
        show(boeing::kSelectWaypointPage);
        look->lineSelect(fmc::k6L);
        EXPECT_EQ(look->currentPage, c.expectedPage);
        // Drawing brings an index beyond the last sub-page back into range, so the index is
        // checked after it. A shorter plan would fail here even with the right index handed back.
        tick();
        EXPECT_EQ(look->pageIndex, c.expectedIndex);
    }
}

// The message sent right after <RETURN, before the next drawing, carries SELECT's lines: no
// LEGS marker on them. The drawing after it marks LEGS's active row.
TEST_F(SelectKeys, TheFirstLineMarkerBelongsToTheLinesItIsSentWith) {
    auto message = [&] {
        char buffer[serverlink::kPageBufferSize];
        std::size_t n = serverlink::buildBoeingPage(*look, buffer, sizeof buffer);
        return std::string(buffer, n);
    };
    look->searchPurpose = 1;
    look->returnPage = boeing::kLegsPage;
    look->returnPageIndex = 0;
    show(boeing::kSelectWaypointPage);
    look->lineSelect(fmc::k6L);
    ASSERT_EQ(look->currentPage, boeing::kLegsPage);
    std::string sent = message();
    EXPECT_EQ(testsupport::field(sent, 1), "SELECT DESIRED WPT");
    // currentPage is already LEGS at this point, so a marker chosen by the current page instead of
    // by the drawn lines would show up here.
    EXPECT_EQ(testsupport::field(sent, 4), "");
    tick();
    sent = message();
    EXPECT_EQ(testsupport::field(sent, 1), "ACT RTE   LEGS");
    EXPECT_EQ(testsupport::field(sent, 4), "!SEA");
}

TEST_F(SelectKeys, ADirectToChoiceFliesThereAndReturns) {
    show(boeing::kLegsPage);
    type("TWN");
    look->lineSelect(fmc::k1L);  // the active row: direct to
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kSelectWaypointPage; }));
    tick();
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
    // The chosen waypoint is not the first one after the origin: the direct-to puts T-P at index 1
    // and TWN follows at 2.
    EXPECT_EQ(gps->planWaypoint(1).ident, std::string("T-P"));
    EXPECT_EQ(gps->planWaypoint(2).ident, std::string("TWN"));
}

TEST_F(SelectKeys, DataPageLookupChoiceOpensTheNavaid) {
    show(boeing::kDataIndexPage);
    type("TWN");
    look->lineSelect(fmc::k2L);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kSelectWaypointPage; }));
    tick();
    // The right-hand key chooses here too. The navaid page does not open at once, so it is
    // awaited, and one more tick draws its title.
    look->lineSelect(fmc::k2R);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kNavaidPage; }));
    tick();
    EXPECT_STREQ(look->getTitle(), "TWN VOR");
    EXPECT_EQ(look->pageCount, 1u);
}

}  // namespace
