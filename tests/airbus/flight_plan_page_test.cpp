// F-PLN and DIR pages: drawings over plans of several lengths and active waypoints, the shared
// block's centre waypoint, and their keys into the flight plan editing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/airbus/airbus_fixture.h"

namespace airbustest {
namespace {

std::string ident(uint32_t i) {
    char text[16];
    std::snprintf(text, sizeof text, "WPT%02u", i);
    return text;
}

// What the F-PLN page shows of a MirrorPages plan of count entries with the list starting at
// top and the given active waypoint, written out from the page's rules: rows 1-5 the entries
// from top, each leg's course and length under its entry (the leg being flown from the
// aircraft), the active entry and its labels white, the others' labels green; row 6 the
// destination and the distance left, white.
std::vector<Cell> flightPlanCells(uint32_t count, uint32_t active, uint32_t top) {
    std::vector<Cell> cells;
    for (uint32_t i = top; i < std::min(top + 5, count); ++i) {
        int row = static_cast<int>(i - top) + 1;
        std::string name = ident(i) + (i == 0 ? "16L" : i == count - 1 ? "28R" : "");
        uint32_t colour = i == active ? kWhite : kGreen;
        cells.push_back(data(left(row), name, colour));
        cells.push_back(data(right(row), "---/---", colour));
        std::string course;
        std::string distance;
        if (i + 1 < count) {
            char text[32];
            std::snprintf(text, sizeof text, "     %03d\xB0", static_cast<int>(10 * i + 5.9));
            course = text;
            int nm = i + 1 == active ? 42 : static_cast<int>(3 * i + 1.7);
            std::snprintf(text, sizeof text, "%d NM     ", nm);
            distance = text;
        }
        cells.push_back(label(left(row + 1), course, colour));
        cells.push_back(label(right(row + 1), distance, colour));
    }
    cells.push_back(label(left(6), "DEST"));
    cells.push_back(label(right(6), "TOTAL DIST"));
    cells.push_back(data(left(6), ident(count - 1) + "28R", kWhite));
    cells.push_back(data(right(6), "512 NM", kWhite));
    return cells;
}

TEST_F(MirrorPages, FlightPlanDrawingsOverPlanLengthsAndActiveWaypoints) {
    int32_t* block = publishSharedBlock();
    for (uint32_t count : {2u, 3u, 5u, 8u, 20u}) {
        std::vector<uint32_t> actives = {0, 1, count / 2, count - 1};
        for (uint32_t active : actives) {
            SCOPED_TRACE(testing::Message() << count << " entries, active " << active);
            look = std::make_unique<AirbusFMC>();
            mirrorPlan(count, active);
            textutil::copyText(look->departureRunway, "16L");
            textutil::copyText(look->arrivalRunway, "28R");
            block[21] = -7;  // centreWaypoint, at byte 84
            draw(airbus::kFlightPlanPage);
            // A plan not yet sequenced (active 0) starts the list at its first entry.
            uint32_t top = active > 0 ? active - 1 : 0;
            EXPECT_EQ(look->planTop, static_cast<int32_t>(top));
            EXPECT_EQ(look->fplnTop, top);
            expectScreen(*look, "F-PLN", flightPlanCells(count, active, top));
            EXPECT_EQ(block[21], static_cast<int32_t>(top + 1)) << "the entry on row 2";
            EXPECT_EQ(look->moreBelow(), top + 6 < count);
        }
    }
}

TEST_F(MirrorPages, FlightPlanOfEightWithTheThirdActive) {
    mirrorPlan(8, 3);
    textutil::copyText(look->arrivalRunway, "10R");
    draw(airbus::kFlightPlanPage);
    expectScreen(*look, "F-PLN",
                 {data(left(1), "WPT02"),
                  data(right(1), "---/---"),
                  label(left(2), "     025\xB0", kGreen),
                  label(right(2), "42 NM     ", kGreen),
                  data(left(2), "WPT03", kWhite),
                  data(right(2), "---/---", kWhite),
                  label(left(3), "     035\xB0", kWhite),
                  label(right(3), "10 NM     ", kWhite),
                  data(left(3), "WPT04"),
                  data(right(3), "---/---"),
                  label(left(4), "     045\xB0", kGreen),
                  label(right(4), "13 NM     ", kGreen),
                  data(left(4), "WPT05"),
                  data(right(4), "---/---"),
                  label(left(5), "     055\xB0", kGreen),
                  label(right(5), "16 NM     ", kGreen),
                  data(left(5), "WPT06"),
                  data(right(5), "---/---"),
                  label(left(6), "DEST"),
                  label(right(6), "TOTAL DIST"),
                  data(left(6), "WPT0710R", kWhite),
                  data(right(6), "512 NM", kWhite)});
    // The labels of a list row below the plan's end stay empty but take the row's colour.
    mirrorPlan(3, 1);
    look->fplnTop = 0;
    draw(airbus::kFlightPlanPage);
    EXPECT_STREQ(look->dataLines[left(3)].text, "WPT0210R");
    EXPECT_STREQ(look->labelLines[left(4)].text, "");
    EXPECT_EQ(look->labelLines[left(4)].colour, kGreen);
    EXPECT_STREQ(look->dataLines[left(6)].text, "WPT0210R") << "the destination again on row 6";
}

TEST_F(MirrorPages, FlightPlanWithoutAPlanWritesNothingElse) {
    int32_t* block = publishSharedBlock();
    block[21] = 55;
    mirrorPlan(0, 0);
    look->planTop = 3;
    draw(airbus::kFlightPlanPage);
    expectScreen(*look, "F-PLN", {data(left(1), "NO FPLN")});
    EXPECT_EQ(block[21], 55);
    EXPECT_EQ(look->planTop, 3);

    // A plan that went inactive keeps its mirror, but the page shows none of it.
    mirrorPlan(5, 1);
    look->planActive = false;
    draw(airbus::kFlightPlanPage);
    expectScreen(*look, "F-PLN", {data(left(1), "NO FPLN")});
    EXPECT_EQ(block[21], 55);
}

TEST_F(MirrorPages, FlightPlanListKeepsAScrolledPositionAndFollowsTheAircraft) {
    mirrorPlan(20, 4);
    draw(airbus::kFlightPlanPage);
    EXPECT_EQ(look->fplnTop, 3u);
    look->upKey();
    look->upKey();
    draw(airbus::kFlightPlanPage);
    EXPECT_EQ(look->fplnTop, 5u) << "scrolled forward: the drawing leaves it";
    EXPECT_STREQ(look->dataLines[left(1)].text, "WPT05");
    setActive(9);
    draw(airbus::kFlightPlanPage);
    EXPECT_EQ(look->fplnTop, 8u) << "never before the waypoint just passed";
    look->downKey();
    EXPECT_EQ(look->fplnTop, 8u);
    // A module reporting an index past the plan: the rows stay empty, row 6 still shows DEST.
    setActive(40);
    draw(airbus::kFlightPlanPage);
    EXPECT_STREQ(look->dataLines[left(1)].text, "");
    EXPECT_STREQ(look->dataLines[left(6)].text, "WPT19");
    // Nor does a value that is no index move anything off its range.
    for (double odd : {-3.0, 1e300, std::nan("")}) {
        look->fplnTop = 0;
        setActive(odd);
        draw(airbus::kFlightPlanPage);
        EXPECT_GE(look->planTop, 0) << odd;
    }
}

TEST_F(MirrorPages, DirectToPageShowsTheWaypointsAhead) {
    mirrorPlan(8, 3);
    look->fplnTop = 2;
    draw(airbus::kDirectToPage);
    expectScreen(
        *look, "DIR",
        {data(left(1), "[   ]", kCyan), data(left(2), "WPT03", kWhite), data(left(3), "WPT04"),
         data(left(4), "WPT05"), data(left(5), "WPT06"), data(left(6), "WPT07")});

    look->fplnTop = 5;
    draw(airbus::kDirectToPage);
    expectScreen(*look, "DIR",
                 {data(left(1), "[   ]", kCyan), data(left(2), "WPT06"), data(left(3), "WPT07")});

    setActive(8);  // at or past the end
    draw(airbus::kDirectToPage);
    expectScreen(*look, "DIR", {data(left(1), "NO FPLN", kCyan)});
    mirrorPlan(0, 0);
    draw(airbus::kDirectToPage);
    expectScreen(*look, "DIR", {data(left(1), "NO FPLN", kCyan)});
}

// ---------------------------------------------------------------- keys, over the GPS stand-in

TEST_F(StandInPages, FlightPlanKeysActOnTheEntryOfTheirRow) {
    builtInPlan();
    struct Case {
        int key;
        uint32_t top;
        int32_t opened;  // waypoint page index, -1: nothing happens
    };
    const Case cases[] = {
        {fmc::k1L, 0, 0},  {fmc::k3L, 0, 2}, {fmc::k5L, 1, 5},  {fmc::k2L, 4, 5},
        {fmc::k3L, 4, -1}, {fmc::k6L, 3, 5}, {fmc::k1R, 0, -1}, {fmc::k6R, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.top);
        look->showPage(airbus::kFlightPlanPage);
        look->fplnTop = c.top;
        look->waypointPageIndex = -1;
        look->lineSelect(c.key);
        if (c.opened < 0) {
            EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
            EXPECT_EQ(look->waypointPageIndex, -1);
        } else {
            EXPECT_EQ(look->currentPage, airbus::kWaypointPage);
            EXPECT_EQ(look->waypointPageIndex, c.opened);
        }
        look->activity = fmc::kIdle;  // a VOR entry's request is not of interest here
    }
}

TEST_F(StandInPages, FlightPlanSixthLeftKeyNeedsFiveEntries) {
    gps->setPlan({fmctest::waypoint(*gps, "A      KSEA"), fmctest::waypoint(*gps, "VK1    SEA"),
                  fmctest::waypoint(*gps, "VK1    OLM"), fmctest::waypoint(*gps, "A      KPDX")},
                 1);
    ASSERT_TRUE(mirrorCaughtUp());
    show(airbus::kFlightPlanPage);
    look->lineSelect(fmc::k6L);
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage) << "4 entries: 6L does nothing";

    // Without an active plan no key acts.
    gps->setPlanActive(false);
    ASSERT_TRUE(tickUntil([&] { return !look->planActive; }));
    look->lineSelect(fmc::k1L);
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
}

TEST_F(StandInPages, FlightPlanInsertsDeletesAndOpensThroughItsKeys) {
    builtInPlan();
    show(airbus::kFlightPlanPage);

    // One match: inserted at the row's index at once, the scratchpad emptied.
    type("PAE");
    look->lineSelect(fmc::k3L);
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
    EXPECT_EQ(gpsIdents(),
              (std::vector<std::string>{"KSEA", "SEA", "PAE", "OLM", "MALAY", "BTG", "KPDX"}));
    ASSERT_TRUE(mirrorCaughtUp());
    EXPECT_STREQ(look->dataLines[left(3)].text, "PAE");

    // Delete mode: the next line key deletes its entry and ends the mode.
    look->clearKey();
    ASSERT_TRUE(look->isDeleteMode());
    look->lineSelect(fmc::k3L);
    EXPECT_FALSE(look->isDeleteMode());
    EXPECT_EQ(gpsIdents(),
              (std::vector<std::string>{"KSEA", "SEA", "OLM", "MALAY", "BTG", "KPDX"}));

    // Several facilities of the identifier: MULTIPLES, then the choice is inserted.
    type("TWN");
    look->lineSelect(fmc::k4L);
    EXPECT_STREQ(look->scratchpad, "TWN") << "kept while the list is built";
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == airbus::kMultiplesPage; }));
    ASSERT_EQ(look->candidateCount, 2);
    tick();
    EXPECT_EQ(std::string(look->dataLines[left(1)].text).rfind("TWN 11", 0), 0u);
    look->lineSelect(fmc::k2L);
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
    std::vector<std::string> idents = gpsIdents();
    ASSERT_EQ(idents.size(), 7u);
    EXPECT_EQ(idents[3], "TWN");
    EXPECT_EQ(gps->planWaypoint(3).icao, std::string(look->candidates[1].icao));
}

TEST_F(StandInPages, DirectToAnEntryOfTheDirPage) {
    builtInPlan();
    look->functionKey(fmc::FunctionKey::Direct);
    tick();
    EXPECT_EQ(look->fplnTop, 0u);
    EXPECT_STREQ(look->dataLines[left(2)].text, "SEA") << "the active waypoint on row 2";
    EXPECT_STREQ(look->dataLines[left(4)].text, "MALAY");
    look->lineSelect(fmc::k6R);
    look->lineSelect(fmc::k1R);
    EXPECT_EQ(look->currentPage, airbus::kDirectToPage) << "right keys do nothing";

    look->lineSelect(fmc::k4L);  // MALAY
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
    EXPECT_EQ(gpsIdents(), (std::vector<std::string>{"KSEA", "T/P", "MALAY", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 1) << "the turn point, until the module sequences past it";

    // 1L: direct to the identifier typed.
    ASSERT_TRUE(mirrorCaughtUp());
    look->functionKey(fmc::FunctionKey::Direct);
    tick();
    type("UBG");
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->scratchpad, "");
    std::vector<std::string> idents = gpsIdents();
    auto ubg = std::find(idents.begin(), idents.end(), "UBG");
    ASSERT_NE(ubg, idents.end());
    ASSERT_NE(ubg, idents.begin());
    EXPECT_EQ(*(ubg - 1), "T/P") << "the turn point, then the station";
    EXPECT_EQ(gps->activeWaypoint(), ubg - 1 - idents.begin());

    // A row below the plan's end does nothing.
    ASSERT_TRUE(mirrorCaughtUp());
    std::vector<std::string> before = gpsIdents();
    look->showPage(airbus::kDirectToPage);
    look->fplnTop = static_cast<uint32_t>(before.size()) - 2;
    look->lineSelect(fmc::k3L);
    EXPECT_EQ(gpsIdents(), before);
    EXPECT_EQ(look->currentPage, airbus::kDirectToPage);
}

}  // namespace
}  // namespace airbustest
