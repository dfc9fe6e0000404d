// DEP/ARR INDEX, DEPARTURES and ARRIVALS: the index drawing, the lists of the route's airports
// and of another airport, the runway choice with the ILS and the runway named variables.
#include <cstring>

#include "nav/runway_vars.h"
#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;
using boeingtest::kDashes;

// Reads back a runway designation that a named variable carries packed into a double, so that the
// tests can compare it as text.
std::string packedDesignation(double value) {
    char text[4];
    nav::unpackDesignation(value, text);
    return text;
}

TEST_F(BoeingPages, DepArrIndexNamesTheRoutesAirports) {
    // Sub-page index 3 lies past the end of a one-page drawing, and the page still has to count
    // itself 1/1.
    draw(boeing::kDepArrIndexPage, 3);
    EXPECT_STREQ(look->getTitle(), "DEP/ARR INDEX");
    EXPECT_EQ(pageNumber(), "1/1");
    EXPECT_EQ(centre(1), "----");
    EXPECT_EQ(centre(2), "----");
    expectData({
        {fmc::left(1), "<DEP"},
        {fmc::right(1), "ARR>"},
        {fmc::right(2), "ARR>"},
        {fmc::left(5), "DEP"},
        {fmc::right(5), "ARR"},
        {fmc::left(6), "<----"},
        {fmc::right(6), "---->"},
        {fmc::left(2), ""},
    });
    EXPECT_EQ(centre(5), "OTHER");
    // Seven waypoints run from WP00 to WP06, so the origin and the destination replace the dashes
    // in rows 1 and 2.
    setPlan(7, 1);
    draw(boeing::kDepArrIndexPage);
    EXPECT_EQ(centre(1), "WP00");
    EXPECT_EQ(centre(2), "WP06");
}

// An airport record of `ends` runway ends R01, R02 ..., every third with a landing aid.
nav::AirportInfo airportOf(int ends) {
    nav::AirportInfo a{};
    textutil::copyText(a.ident, "XTST");
    a.runwayCount = ends;
    for (int i = 0; i < ends; ++i) {
        // Names count from 1 while the array counts from 0, so index 6 is R07.
        std::snprintf(a.runways[i].designation, sizeof a.runways[i].designation, "R%02d", i + 1);
        // Indices 0, 3, 6 and 9 get 108.1, 111.1, 114.1 and 117.1; the zero of the others stands
        // for no landing aid and leaves the left side of the row blank.
        a.runways[i].aidFrequency = i % 3 == 0 ? 108.1 + i : 0.0;
    }
    a.valid = 1;
    return a;
}

TEST_F(BoeingPages, RunwayListsShowFiveEndsPerSubPage) {
    struct Case {
        int ends;
        int pages;
    };
    // The count is ends / 5 + 1 in whole numbers: 4 ends give one sub-page, 12 give three. An
    // exact multiple adds an empty last sub-page, so 5 ends give two and 10 give three.
    const Case cases[] = {{0, 1}, {4, 1}, {5, 2}, {10, 3}, {12, 3}};
    for (const Case& c : cases) {
        look->workingAirport = airportOf(c.ends);
        // The two runways differ so that a page marking the other page's choice fails. R02 is on
        // sub-page 1 and R07 on sub-page 2, in row 2 both times, and R07 appears only in the
        // records of 10 and 12 ends.
        textutil::copyText(look->departureRunway, "R02");
        textutil::copyText(look->arrivalRunway, "R07");
        for (int32_t page : {int32_t{boeing::kDeparturesPage}, int32_t{boeing::kArrivalsPage}}) {
            bool departures = page == boeing::kDeparturesPage;
            for (int p = 0; p < c.pages; ++p) {
                SCOPED_TRACE(std::to_string(c.ends) + " ends, page " + std::to_string(page) +
                             ", sub-page " + std::to_string(p + 1));
                draw(page, static_cast<uint32_t>(p));
                EXPECT_STREQ(look->getTitle(), departures ? "XTST DEPARTURES" : "XTST ARRIVALS");
                EXPECT_EQ(pageNumber(), std::to_string(p + 1) + "/" + std::to_string(c.pages));
                EXPECT_EQ(label(fmc::left(1)), "ILS");
                EXPECT_EQ(label(fmc::right(1)), "RUNWAYS");
                for (int row = 1; row <= 5; ++row) {
                    // Sub-pages count from 0 and rows from 1: on the second sub-page row 2 gives 1
                    // * 5 + 2 - 1 = 6, which is R07.
                    int i = p * 5 + row - 1;
                    if (i >= c.ends) {
                        EXPECT_EQ(data(fmc::left(row)), "") << row;
                        EXPECT_EQ(data(fmc::right(row)), "") << row;
                        continue;
                    }
                    char designation[16];
                    std::snprintf(designation, sizeof designation, "R%02d", i + 1);
                    bool active = std::strcmp(designation, departures ? "R02" : "R07") == 0;
                    EXPECT_EQ(data(fmc::right(row)),
                              (active ? "<ACT> " : " ") + std::string(designation))
                        << row;
                    char aid[16] = "";
                    if (i % 3 == 0) {
                        std::snprintf(aid, sizeof aid, "%.3f", 108.1 + i);
                    }
                    EXPECT_EQ(data(fmc::left(row)), aid) << row;
                }
                EXPECT_EQ(label(fmc::left(6)), kDashes);
                EXPECT_EQ(label(fmc::right(6)), kDashes);
                EXPECT_EQ(data(fmc::left(6)), "<INDEX");
                EXPECT_EQ(data(fmc::right(6)), "ROUTE>");
            }
        }
    }
}

// ---------------------------------------------------------------- on the stand-in's airports

class DepArrKeys : public BoeingFlight {
  protected:
    // The base class must set up first, since settle() and show() work on the flight it prepares.
    // Each test then starts on the index page.
    void SetUp() override {
        BoeingFlight::SetUp();
        settle();
        show(boeing::kDepArrIndexPage);
    }
    // The list of an airport reached from the index with `key`, drawn.
    void openList(int key) {
        // Going back to the index first lets a test open one list after another from whatever page
        // it is on; the tick after the key draws the list.
        show(boeing::kDepArrIndexPage);
        look->lineSelect(key);
        tick();
    }
};

TEST_F(DepArrKeys, DepartureRunwayChosenIsActiveOnTheListAndOnRoute) {
    openList(fmc::k1L);
    ASSERT_EQ(look->currentPage, boeing::kDeparturesPage);
    EXPECT_STREQ(look->getTitle(), "KSEA DEPARTURES");
    EXPECT_EQ(look->pageCount, 2u);  // six ends
    EXPECT_EQ(data(fmc::left(1)), "110.300");
    EXPECT_EQ(data(fmc::right(1)), " 16L");
    // The X names no airport or runway: choosing a row must not read the scratchpad, yet must
    // empty it.
    type("X");
    look->lineSelect(fmc::k1R);
    EXPECT_STREQ(look->departureRunway, "16L");
    EXPECT_STREQ(look->getScratchpad(), "");
    // The key sets departureRunway at once, while the ACT mark and the named variables are checked
    // only after the next tick.
    tick();
    EXPECT_EQ(data(fmc::right(1)), "<ACT> 16L");
    EXPECT_EQ(packedDesignation(named("TAVISK_DEP_RWY_DESIGNATION")), "16L");
    EXPECT_DOUBLE_EQ(named("TAVISK_DEP_RWY_ORIENTATION"),
                     look->departureAirport.runways[0].heading);
    EXPECT_DOUBLE_EQ(named("TAVISK_DEP_RWY_LATITUDE"), look->departureAirport.runways[0].latitude);
    show(boeing::kRoutePage);
    EXPECT_EQ(data(fmc::left(3)), "16L");
}

TEST_F(DepArrKeys, ArrivalRunwaySetsTheIlsShownOnData) {
    openList(fmc::k2R);
    ASSERT_EQ(look->currentPage, boeing::kArrivalsPage);
    EXPECT_STREQ(look->getTitle(), "KPDX ARRIVALS");
    ASSERT_EQ(data(fmc::right(3)), " 10R");
    look->lineSelect(fmc::k3R);
    EXPECT_STREQ(look->arrivalRunway, "10R");
    EXPECT_FLOAT_EQ(look->ilsFrequency, 111.3f);
    const nav::RunwayInfo& runway = look->arrivalAirport.runways[2];
    // The cast drops the fraction: 114 - 15.4 = 98.6 becomes 98, not 99.
    EXPECT_EQ(look->ilsCourse, static_cast<int32_t>(runway.heading));
    EXPECT_EQ(look->ilsCourse, 98);  // 114 true, variation 15.4
    EXPECT_EQ(packedDesignation(named("TAVISK_ARR_RWY_DESIGNATION")), "10R");
    EXPECT_DOUBLE_EQ(named("TAVISK_ARR_RWY_LATITIDE"), runway.latitude);
    EXPECT_DOUBLE_EQ(named("TAVISK_ARR_RWY_ORIENTATION"), runway.heading);
    show(boeing::kDataIndexPage);
    EXPECT_EQ(data(fmc::right(1)), "111.300");
    EXPECT_EQ(data(fmc::right(2)), "98");

    // A runway without a landing aid: no frequency, the course of the runway.
    openList(fmc::k2R);
    look->lineSelect(fmc::k5R);  // 03
    // The 111.3 of the earlier choice must not survive; zero is what the data page turns into
    // dashes.
    EXPECT_EQ(look->ilsFrequency, 0.0f);
    EXPECT_EQ(look->ilsCourse, 24);
    show(boeing::kDataIndexPage);
    EXPECT_EQ(data(fmc::right(1)), "---.---");
}

TEST_F(DepArrKeys, AChoiceTakesTheRunwayOnItsRow) {
    // The origin's ARR>: the list shows KSEA, and the row's runway is what is chosen.
    openList(fmc::k1R);
    EXPECT_STREQ(look->getTitle(), "KSEA ARRIVALS");
    look->lineSelect(fmc::k1R);
    EXPECT_STREQ(look->arrivalRunway, "16L");
    EXPECT_FLOAT_EQ(look->ilsFrequency, 110.3f);
    EXPECT_EQ(packedDesignation(named("TAVISK_ARR_RWY_DESIGNATION")), "16L");

    // Another airport's DEPARTURES: the choice is one of its runways too.
    type("XMNY");
    show(boeing::kDepArrIndexPage);
    look->lineSelect(fmc::k6L);
    // The airport search may take several ticks, so the test waits for the page to change and then
    // ticks once more to draw it.
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kDeparturesPage; }));
    tick();
    look->lineSelect(fmc::k2R);
    EXPECT_STREQ(look->departureRunway, "19R");
}

TEST_F(DepArrKeys, OtherAirportListsAllItsEndsAndTheSeventhIsOnSubPageTwo) {
    type("XMNY");
    look->lineSelect(fmc::k6R);
    EXPECT_EQ(look->activity, fmc::kAirportForPage);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kArrivalsPage; }));
    EXPECT_STREQ(look->getScratchpad(), "");
    tick();
    EXPECT_STREQ(look->getTitle(), "XMNY ARRIVALS");
    EXPECT_EQ(look->pageCount, 4u) << "15 ends: three full sub-pages and an empty one";
    EXPECT_EQ(data(fmc::left(1)), "110.100");  // 01L has the ILS
    look->nextPageKey();
    tick();
    EXPECT_EQ(data(fmc::right(2)), " 10L");
    look->lineSelect(fmc::k2R);
    EXPECT_STREQ(look->arrivalRunway, "10L");
    // This end has no landing aid, so the frequency is zero, while the course still comes from its
    // heading: 116 - 15.4 = 100.6, cut to 100.
    EXPECT_EQ(look->ilsFrequency, 0.0f);
    EXPECT_EQ(look->ilsCourse, 100);  // 116 true, variation 15.4
    tick();
    EXPECT_EQ(data(fmc::right(2)), "<ACT> 10L");
    look->nextPageKey();
    look->nextPageKey();
    tick();
    EXPECT_EQ(look->pageIndex, 3u);
    EXPECT_EQ(data(fmc::right(1)), "");
    look->lineSelect(fmc::k1R);  // no row: nothing chosen
    EXPECT_STREQ(look->arrivalRunway, "10L");
}

TEST_F(DepArrKeys, CourseOfARunwayHeadingBelowZeroIsKeptWithinACircle) {
    // Runway 36 of XMNY points 16 degrees true; with 20 degrees of variation its magnetic
    // heading is recorded as -4.
    sim().setMagneticVariation(20.0);
    type("XMNY");
    look->lineSelect(fmc::k6R);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kArrivalsPage; }));
    // Setting the index skips the NEXT key: row 5 of index 2 is 2 * 5 + 5 - 1 = 14, the last of
    // the 15 ends.
    look->pageIndex = 2;
    tick();
    ASSERT_EQ(data(fmc::right(5)), " 36");
    // Without a negative heading the check below would need no wrapping and prove nothing.
    ASSERT_LT(look->workingAirport.runways[14].heading, 0.0);
    look->lineSelect(fmc::k5R);
    // Adding a full circle to -4 gives 356; a plain cast would leave -4.
    EXPECT_EQ(look->ilsCourse, 356);
}

TEST_F(DepArrKeys, OtherAirportErrors) {
    look->lineSelect(fmc::k6L);
    EXPECT_STREQ(look->getMessage(), "ENTER ICAO");
    look->clearKey();
    type("KSEB");  // the search's only match is another airport
    look->lineSelect(fmc::k6R);
    EXPECT_STREQ(look->getMessage(), "NOT FOUND");
    EXPECT_STREQ(look->getScratchpad(), "KSEB");
    EXPECT_EQ(look->activity, fmc::kIdle);
    look->clearKey();
    look->clearScratchpad();
    type("K");  // several airports
    look->lineSelect(fmc::k6L);
    EXPECT_STREQ(look->getMessage(), "NOT FOUND");
    EXPECT_EQ(look->currentPage, boeing::kDepArrIndexPage);
}

TEST_F(DepArrKeys, KeysWithoutAPlanAndTheOtherKeys) {
    gps->setPlanActive(false);
    tick();
    // Without an active plan the index has no route airports, so rows 1 and 2 lead nowhere; 2L and
    // row 5 are checked to be inert as well.
    for (int key : {fmc::k1L, fmc::k1R, fmc::k2R, fmc::k2L, fmc::k5L, fmc::k5R}) {
        look->lineSelect(key);
        EXPECT_EQ(look->currentPage, boeing::kDepArrIndexPage) << key;
    }
    // The index keys open no list here, so the list's airport is filled in by hand.
    look->workingAirport = look->departureAirport;
    for (int32_t page : {int32_t{boeing::kDeparturesPage}, int32_t{boeing::kArrivalsPage}}) {
        show(page);
        // Stepping from k1L to k5L relies on the left keys having consecutive values. The
        // frequencies beside them are for display, so none may choose a runway.
        for (int key = fmc::k1L; key <= fmc::k5L; ++key) {
            look->lineSelect(key);
        }
        EXPECT_STREQ(look->departureRunway, "");
        EXPECT_STREQ(look->arrivalRunway, "");
        EXPECT_EQ(look->currentPage, page);
        look->lineSelect(fmc::k6R);
        EXPECT_EQ(look->currentPage, boeing::kRoutePage);
        show(page);
        look->lineSelect(fmc::k6L);
        EXPECT_EQ(look->currentPage, boeing::kInitRefIndexPage);
    }
}

}  // namespace
