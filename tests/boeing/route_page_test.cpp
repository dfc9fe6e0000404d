// RTE: sub-page 1 and the VIA / TO sub-pages drawn for plans of every length, and the keys:
// origin, destination, runway, flight number, the route save, and insertion from the list.
#include <algorithm>
#include <filesystem>

#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;
using boeingtest::kDashes;
using boeingtest::waypointIdent;

const std::string kBoxes(4, '\x7F');

TEST_F(BoeingPages, RouteWithoutAPlanAsksForOriginAndDestination) {
    draw(boeing::kRoutePage);
    EXPECT_STREQ(look->getTitle(), "RTE");
    // Even without a plan there are two sub-pages: the summary and the one that says NO ROUTE. The
    // index given to draw() counts from 0, the number shown from 1.
    EXPECT_EQ(pageNumber(), "1/2");
    expectLabels({{fmc::left(1), "ORIGIN"},
                  {fmc::right(1), "DEST"},
                  {fmc::left(2), "CO ROUTE"},
                  {fmc::right(2), "FLT NO."},
                  {fmc::left(3), "RUNWAY"},
                  {fmc::left(4), ""},
                  {fmc::right(4), "ROUTE"}});
    EXPECT_EQ(data(fmc::left(1)), kBoxes);
    EXPECT_EQ(data(fmc::right(1)), kBoxes);
    EXPECT_EQ(data(fmc::left(2)), "-----");
    EXPECT_EQ(data(fmc::right(2)), "");
    EXPECT_EQ(data(fmc::left(3)), "-----");
    EXPECT_EQ(data(fmc::left(4)), "") << "nothing to save";
    EXPECT_EQ(data(fmc::right(4)), "REQUEST>");
    EXPECT_EQ(label(fmc::left(5)), kDashes);
    EXPECT_EQ(label(fmc::right(5)), kDashes);
    EXPECT_EQ(data(fmc::right(6)), "PERF INIT>");

    draw(boeing::kRoutePage, 1);
    EXPECT_EQ(pageNumber(), "2/2");
    EXPECT_EQ(data(0), "NO ROUTE");
    EXPECT_EQ(label(0), "");
    EXPECT_EQ(label(fmc::left(6)), kDashes);
    EXPECT_EQ(data(fmc::right(6)), "PERF INIT>");
}

TEST_F(BoeingPages, RouteSummaryShowsTheAirportsAndEntries) {
    setPlan(7, 1);
    textutil::copyText(look->departureAirport.ident, "KSEA");
    textutil::copyText(look->arrivalAirport.ident, "KPDX");
    textutil::copyText(look->departureRunway, "16L");
    textutil::copyText(look->flightNumber, "XY123");
    draw(boeing::kRoutePage);
    // Seven waypoints leave five between origin and destination. They fill one list sub-page, and
    // one more follows for the free row: with the summary that makes 3.
    EXPECT_EQ(pageNumber(), "1/3");
    EXPECT_EQ(data(fmc::left(1)), "KSEA") << "the plan is active: no boxes";
    EXPECT_EQ(data(fmc::right(1)), "KPDX");
    EXPECT_EQ(data(fmc::right(2)), "XY123");
    EXPECT_EQ(data(fmc::left(3)), "16L");
    EXPECT_EQ(label(fmc::left(4)), "SAVE");
    EXPECT_EQ(data(fmc::left(4)), "<ROUTE");

    // No plan, but airports found by the entries: their idents instead of the boxes.
    look->active = false;
    draw(boeing::kRoutePage);  // the plan goes: both airports are asked for again
    // Each airport is judged by its own flag. The ident copied above has outlived the plan, so
    // setting valid is enough to show KSEA, while the destination, not marked, keeps its boxes.
    look->departureAirport.valid = 1;
    draw(boeing::kRoutePage);
    EXPECT_EQ(data(fmc::left(1)), "KSEA");
    EXPECT_EQ(data(fmc::right(1)), kBoxes);
}

// What the list sub-pages of one plan length must show, as plan indices. Origin (index 0) and
// destination (the last index) are not listed, so 7 waypoints give 1 to 5. An empty inner list is
// a sub-page with nothing but the free row.
struct RouteCase {
    int waypoints;
    std::vector<std::vector<int>> subPages;  // indices listed on sub-pages 2, 3, ...
};

TEST_F(BoeingPages, RouteListsViaAndToFivePerSubPageWithAnEmptyLastOne) {
    // The lengths 7 and 12 fill their sub-pages exactly (5 and 10 listed waypoints) and so need an
    // empty one after them. With 20, the 18 listed waypoints leave room on the fourth sub-page,
    // and none is added.
    const RouteCase cases[] = {
        {2, {{}}},
        {7, {{1, 2, 3, 4, 5}, {}}},
        {12, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {}}},
        {20, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}, {16, 17, 18}}},
    };
    for (const RouteCase& c : cases) {
        setPlan(c.waypoints, 1);
        // Every other waypoint is reached by an airway.
        for (size_t j = 0; j < look->plan.size(); j += 2) {
            // The airway carries its plan index (V0, V2, V4 and so on), so a row that shows the
            // airway of a neighbouring waypoint fails the check below. Odd indices get none here
            // and must read DIRECT.
            textutil::copyText(look->plan[j].airway, ("V" + std::to_string(j)).c_str());
        }
        // The airways were written straight into look->plan after setPlan(), so the sync is called
        // by hand before the drawing.
        look->syncFlightPlan();
        const size_t pages = c.subPages.size() + 1;
        for (size_t p = 1; p < pages; ++p) {
            SCOPED_TRACE("N " + std::to_string(c.waypoints) + " sub-page " + std::to_string(p + 1));
            // Index 0 is the summary, so p is both the index to draw and the count of list
            // sub-pages from 1; the expected indices are therefore at p - 1.
            draw(boeing::kRoutePage, static_cast<uint32_t>(p));
            EXPECT_EQ(pageNumber(), std::to_string(p + 1) + "/" + std::to_string(pages));
            EXPECT_EQ(label(fmc::left(1)), "VIA");
            EXPECT_EQ(label(fmc::right(1)), "TO");
            const std::vector<int>& listed = c.subPages[p - 1];
            for (int row = 1; row <= 5; ++row) {
                SCOPED_TRACE("row " + std::to_string(row));
                size_t r = static_cast<size_t>(row);
                // A row is in one of three states: a listed waypoint, the first free row in
                // dashes, or blank. On the last sub-page for 20 waypoints, rows 1 to 3 hold 16 to
                // 18, row 4 the dashes, and row 5 is blank. On a full sub-page the free row would
                // be row 6, so no dashes appear.
                if (r <= listed.size()) {
                    int i = listed[r - 1];
                    // Appended: gcc 12's 32-bit Windows build sees a false overlap in the sum.
                    std::string via = "DIRECT";
                    if (i % 2 == 0) {
                        via = "V";
                        via += std::to_string(i);
                    }
                    EXPECT_EQ(data(fmc::left(row)), via);
                    EXPECT_EQ(data(fmc::right(row)), waypointIdent(i));
                } else if (r == listed.size() + 1) {
                    EXPECT_EQ(data(fmc::left(row)), "-----");
                    EXPECT_EQ(data(fmc::right(row)), "-----");
                } else {
                    EXPECT_EQ(data(fmc::left(row)), "");
                    EXPECT_EQ(data(fmc::right(row)), "");
                }
            }
            EXPECT_EQ(label(fmc::left(6)), kDashes);
            EXPECT_EQ(data(fmc::right(6)), "PERF INIT>");
        }
    }
}

// A VIA / TO sub-page left from a longer plan becomes the last one of the shorter plan.
TEST_F(BoeingPages, RouteSubPageOfAShrunkPlanIsKeptWithinTheCount) {
    setPlan(20, 1);
    draw(boeing::kRoutePage, 4);
    ASSERT_EQ(pageNumber(), "5/5");
    ASSERT_EQ(data(fmc::right(1)), waypointIdent(16));
    // Fourteen waypoints list twelve, as 5, 5 and 2, which makes 4 sub-pages with the summary. The
    // index 4 still set from the longer plan is then one too high and must become 3, where 11 and
    // 12 are listed.
    setPlan(14, 1);
    // update() and not draw(), which would choose a sub-page itself and hide the leftover index.
    look->update();
    EXPECT_EQ(pageNumber(), "4/4");
    EXPECT_EQ(data(fmc::right(1)), waypointIdent(11));
    EXPECT_EQ(data(fmc::right(2)), waypointIdent(12));
    EXPECT_EQ(data(fmc::right(3)), "-----");
}

// ---------------------------------------------------------------- keys on the stand-in's plan

class RouteKeys : public BoeingFlight {
  protected:
    void SetUp() override {
        BoeingFlight::SetUp();
        settle();
        show(boeing::kRoutePage);
    }
};

TEST_F(RouteKeys, OriginAndDestinationMakeANewPlan) {
    gps->clearPlan();
    tick();
    tick();
    ASSERT_FALSE(look->planActive);
    EXPECT_EQ(data(fmc::left(1)), kBoxes);

    type("KPDX");
    look->lineSelect(fmc::k1L);
    ASSERT_TRUE(tickUntil([&] { return look->departureAirport.valid != 0; }));
    EXPECT_STREQ(look->getScratchpad(), "") << "found while RTE is shown";
    tick();
    EXPECT_EQ(data(fmc::left(1)), "KPDX");

    type("KSEA");
    look->lineSelect(fmc::k1R);
    // The origin alone only marks its airport as valid; the plan of two waypoints appears once the
    // destination has been found as well.
    ASSERT_TRUE(tickUntil([&] { return gps->planSize() == 2; }));
    EXPECT_EQ(route(), "KPDX KSEA");
    EXPECT_STREQ(look->getScratchpad(), "");
    settle();
    EXPECT_EQ(data(fmc::left(1)), "KPDX");
    EXPECT_EQ(data(fmc::right(1)), "KSEA");
}

TEST_F(RouteKeys, AirportEntriesThatCannotBeLookedUp) {
    type("KSEB");
    look->lineSelect(fmc::k1L);
    // A failed lookup never sets the airport's valid flag, so the end of the search is seen by the
    // activity going back to idle.
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_STREQ(look->getMessage(), "DEP NOT FOUND");
    EXPECT_STREQ(look->getScratchpad(), "KSEB");
    look->clearKey();

    // Longer than an airport record's ident: refused before anything is looked up.
    look->clearScratchpad();
    // Forgets the writes of the KSEB search, so that the count at the end covers the refused
    // entries alone.
    gps->clearWrites();
    type("KSEAKSEAKSEAKSEA");
    for (int key : {fmc::k1L, fmc::k1R}) {
        look->lineSelect(key);
        EXPECT_STREQ(look->getMessage(), "INVALID ENTRY");
        EXPECT_STREQ(look->getScratchpad(), "KSEAKSEAKSEAKSEA");
        EXPECT_EQ(look->activity, fmc::kIdle);
        // While a message is up, clearKey() removes just the message. The 16 characters stay in
        // the scratchpad, ready for the second key to refuse.
        look->clearKey();
    }
    tick();
    EXPECT_EQ(gps->countWrites("IcaoSearchEnterChar"), 0);
    EXPECT_STREQ(look->departureAirport.ident, "KSEB") << "the typed ident stays, unchanged";
    EXPECT_STREQ(look->arrivalAirport.ident, "KPDX");
}

TEST_F(RouteKeys, EmptyScratchpadCopiesTheAirports) {
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->getScratchpad(), "KSEA");
    // Without this the next key would take KSEA as an entry for the destination instead of copying
    // KPDX.
    look->clearScratchpad();
    look->lineSelect(fmc::k1R);
    EXPECT_STREQ(look->getScratchpad(), "KPDX");
}

TEST_F(RouteKeys, RunwayMustBeInTheOriginsTable) {
    // The comparison with the runway table is case-sensitive: 16l is refused and stays in the
    // scratchpad, 16L is accepted.
    type("16l");
    look->lineSelect(fmc::k3L);
    EXPECT_STREQ(look->getMessage(), "NOT IN DATABASE");
    EXPECT_STREQ(look->getScratchpad(), "16l");
    EXPECT_STREQ(look->departureRunway, "");
    look->clearKey();
    look->clearScratchpad();
    type("16L");
    look->lineSelect(fmc::k3L);
    EXPECT_STREQ(look->departureRunway, "16L");
    EXPECT_STREQ(look->getScratchpad(), "");
    tick();
    EXPECT_EQ(data(fmc::left(3)), "16L");
    look->lineSelect(fmc::k3L);  // nothing typed
    EXPECT_STREQ(look->departureRunway, "16L");
    EXPECT_STREQ(look->getMessage(), "");
}

TEST_F(RouteKeys, FlightNumberRouteRequestAndPerfInit) {
    look->lineSelect(fmc::k2R);
    EXPECT_STREQ(look->flightNumber, "") << "nothing typed, nothing kept";
    type("XY123");
    look->lineSelect(fmc::k2R);
    EXPECT_STREQ(look->flightNumber, "XY123");
    EXPECT_STREQ(look->getScratchpad(), "");
    look->lineSelect(fmc::k4R);
    EXPECT_STREQ(look->getMessage(), "INOP");
    // PERF INIT> stands on the summary and on the list sub-pages alike, so the key is tried on
    // both. RTE has to be shown again each time because the key leaves it.
    for (uint32_t subPage : {0u, 1u}) {
        show(boeing::kRoutePage, subPage);
        look->lineSelect(fmc::k6R);
        EXPECT_EQ(look->currentPage, boeing::kPerfInitPage);
    }
}

TEST_F(RouteKeys, SaveRouteWritesThePlanFile) {
    fmctest::TemporaryDocuments documents("tavisk-boeing-route-");
    look->lineSelect(fmc::k4L);
    EXPECT_STREQ(look->getMessage(), "FPLN EXPORTED");
    EXPECT_TRUE(std::filesystem::exists(documents.path() / "Prepar3D v3 Files" /
                                        "TAVISK-KSEA to KPDX.pln"));
    // Into the test's own documents folder: not one the system swapped for another.
    std::vector<std::string> inDocuments;
    for (const auto& entry : std::filesystem::directory_iterator(documents.path())) {
        inDocuments.push_back(entry.path().filename().string());
    }
    // directory_iterator gives its entries in no fixed order, so they are sorted before the exact
    // comparison.
    std::sort(inDocuments.begin(), inDocuments.end());
    EXPECT_EQ(inDocuments, (std::vector<std::string>{"Prepar3D v3 Files",
                                                     fmctest::TemporaryDocuments::kMarkerFile}));
    look->clearKey();

    // A name that is no file name: the entry stays for the pilot to correct.
    type("A/B");
    // Text in the scratchpad is taken as the name for the export, in place of the one made from
    // origin and destination.
    look->lineSelect(fmc::k4L);
    EXPECT_STREQ(look->getMessage(), "EXPORT FAILED");
    EXPECT_STREQ(look->getScratchpad(), "A/B");
    look->clearKey();
    look->clearScratchpad();

    // Without a plan there is nothing to save and no prompt.
    gps->setPlanActive(false);
    tick();
    tick();
    EXPECT_EQ(data(fmc::left(4)), "");
    // The key is pressed although its prompt is gone: it must stay silent, with neither an export
    // nor an error message.
    look->lineSelect(fmc::k4L);
    EXPECT_STREQ(look->getMessage(), "");
}

TEST_F(RouteKeys, ListRowInsertsBeforeItsWaypointAndReturnsToTheSubPage) {
    show(boeing::kRoutePage, 1);
    ASSERT_EQ(data(fmc::right(3)), "MALAY");
    EXPECT_EQ(data(fmc::left(3)), "V23");
    EXPECT_EQ(data(fmc::left(1)), "DIRECT");
    type("BTG");
    // Row 3 of this sub-page is plan index 3, MALAY. BTG goes in at index 3 and MALAY moves to 4.
    // BTG is already further on in the plan, and the second one is accepted.
    look->lineSelect(fmc::k3R);
    EXPECT_EQ(route(), "KSEA SEA OLM BTG MALAY BTG KPDX");
    EXPECT_EQ(look->currentPage, boeing::kRoutePage);
    EXPECT_EQ(look->pageIndex, 1u);

    // The row after the last one: before the destination.
    tick();
    tick();
    ASSERT_EQ(data(fmc::right(5)), "BTG");
    // The plan now has seven waypoints, and 1 to 5 fill the first list sub-page. The free row is
    // row 1 of the next one and stands for index 6, the destination: OLM goes in there and KPDX
    // moves to 7.
    show(boeing::kRoutePage, 2);
    ASSERT_EQ(data(fmc::left(1)), "-----");
    type("OLM");
    look->lineSelect(fmc::k1R);
    EXPECT_EQ(route(), "KSEA SEA OLM BTG MALAY BTG OLM KPDX");

    // Left keys and rows past the destination do nothing.
    type("SEA");
    look->lineSelect(fmc::k1L);
    // Row 5 here would be index 10, beyond the destination at 7. The entry is not used up and
    // stays in the scratchpad.
    look->lineSelect(fmc::k5R);
    EXPECT_EQ(gps->planSize(), 8u);
    EXPECT_STREQ(look->getScratchpad(), "SEA");
}

// With an empty scratchpad the key that inserts opens the row's waypoint instead. An intersection
// gets its page at once; a VOR has to be awaited. The titles are read after one more tick, since
// they change with the drawing.
TEST_F(RouteKeys, ListRowWithoutAnEntryOpensTheWaypoint) {
    show(boeing::kRoutePage, 1);
    look->lineSelect(fmc::k3R);  // MALAY, an intersection
    EXPECT_EQ(look->currentPage, boeing::kWaypointPage);
    tick();
    EXPECT_STREQ(look->getTitle(), "INT MALAY");

    show(boeing::kRoutePage, 1);
    look->lineSelect(fmc::k1R);  // SEA, a VOR: its navaid page once the details are in
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kNavaidPage; }));
    tick();
    EXPECT_STREQ(look->getTitle(), "SEA VOR");
}

}  // namespace
