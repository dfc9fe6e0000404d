// PROGRESS: the waypoint passed, the active one and the destination, for plans of every length
// and active waypoint, and as the aircraft flies past a waypoint.
#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;
using boeingtest::kDashes;
using boeingtest::waypointIdent;

void expectFrame(boeing::BoeingFMC& look) {
    EXPECT_STREQ(look.getLabelLine(fmc::left(6)).text, kDashes.c_str());
    EXPECT_STREQ(look.getLabelLine(fmc::right(6)).text, kDashes.c_str());
    EXPECT_STREQ(look.getDataLine(fmc::left(6)).text, "<INDEX");
    EXPECT_STREQ(look.getDataLine(fmc::right(6)).text, "ROUTE>");
}

TEST_F(BoeingPages, ProgressWithoutAPlanShowsTheFrameOnly) {
    draw(boeing::kProgressPage, 2);
    EXPECT_STREQ(look->getTitle(), " PROGRESS");
    EXPECT_EQ(pageNumber(), "1/1");
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(label(fmc::left(row)), "") << row;
        EXPECT_EQ(data(fmc::left(row)), "") << row;
        EXPECT_EQ(data(fmc::right(row)), "") << row;
    }
    expectFrame(*look);
}

TEST_F(BoeingPages, ProgressOfEveryPlanAndActiveWaypoint) {
    struct Case {
        int waypoints;
        int active;
    };
    // The last case: an active index the GPS module reports past the plan, shown as no leg.
    const Case cases[] = {{2, 0},  {2, 1},   {7, 0},   {7, 1}, {7, 3},
                          {12, 6}, {20, 10}, {20, 19}, {7, 9}};
    textutil::copyText(look->flightNumber, "XY123");
    for (const Case& c : cases) {
        SCOPED_TRACE("N " + std::to_string(c.waypoints) + " active " + std::to_string(c.active));
        look->total = 123.9f;
        setPlan(c.waypoints, c.active);
        draw(boeing::kProgressPage);
        EXPECT_STREQ(look->getTitle(), "XY123 PROGRESS");
        EXPECT_EQ(label(fmc::left(1)), "FROM");
        if (c.active == 0 || c.active >= c.waypoints) {
            // Not yet sequenced: no waypoint passed, no leg.
            EXPECT_EQ(data(fmc::left(1)), "");
            EXPECT_EQ(label(fmc::left(2)), "");
            EXPECT_EQ(data(fmc::left(2)), "");
            EXPECT_EQ(label(fmc::right(2)), "");
            EXPECT_EQ(data(fmc::right(2)), "");
        } else {
            char course[8];
            std::snprintf(course, sizeof course, "%03d",
                          static_cast<int>(boeingtest::legCourse(c.active - 1)));
            EXPECT_EQ(label(fmc::left(2)), course);
            EXPECT_EQ(data(fmc::left(1)), waypointIdent(c.active - 1));
            EXPECT_EQ(data(fmc::left(2)), waypointIdent(c.active));
            EXPECT_EQ(label(fmc::right(2)), "DTG");
            // The whole leg, not what is left of it.
            EXPECT_EQ(data(fmc::right(2)),
                      std::to_string(static_cast<int>(boeingtest::legDistance(c.active - 1))));
        }
        EXPECT_EQ(label(fmc::left(4)), "DEST");
        EXPECT_EQ(data(fmc::left(4)), waypointIdent(c.waypoints - 1));
        EXPECT_EQ(label(fmc::right(4)), "DTG");
        EXPECT_EQ(data(fmc::right(4)), "123");
        expectFrame(*look);
    }
}

TEST_F(BoeingPages, ProgressLegCourseHasThreeDigits) {
    setPlan(3, 1);
    draw(boeing::kProgressPage);
    EXPECT_EQ(label(fmc::left(2)), "005");  // 5.9 degrees, no degree sign
}

TEST_F(BoeingFlight, ProgressFollowsTheAircraftPastAWaypoint) {
    look->showPage(boeing::kProgressPage);
    tick();
    tick();
    EXPECT_EQ(data(fmc::left(1)), "KSEA");
    EXPECT_EQ(data(fmc::left(2)), "SEA");
    EXPECT_EQ(data(fmc::left(4)), "KPDX");
    std::string before = data(fmc::right(4));
    // Over the SEA VOR: the stand-in sequences to OLM.
    sim().setPosition(47.4354, -122.3097);
    tick();
    tick();
    EXPECT_EQ(data(fmc::left(1)), "SEA");
    EXPECT_EQ(data(fmc::left(2)), "OLM");
    // Halfway to OLM, some 20 NM further on.
    sim().setPosition(47.2034, -122.6058);
    tick();
    tick();
    EXPECT_EQ(data(fmc::left(2)), "OLM");
    EXPECT_LT(std::stoi(data(fmc::right(4))), std::stoi(before) - 15);
    look->lineSelect(fmc::k6R);
    EXPECT_EQ(look->currentPage, boeing::kRoutePage);
}

}  // namespace
