// The flight plan: waypoint properties, leg values, remaining distances, edits, sequencing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gps_fixture.h"
#include "sim/gps/sphere.h"

namespace gpstest {
namespace {

constexpr double kM = sim::kMetresPerNm;

// Copies the identifiers into std::string, so that two plans compare by content and a failed check
// prints both lists.
std::vector<std::string> idents(const sim::GpsStandIn& gps) {
    std::vector<std::string> out;
    for (const sim::GpsPlanWaypoint& w : gps.plan()) {
        out.push_back(w.ident);
    }
    return out;
}

using Idents = std::vector<std::string>;

class Plan : public GpsTest {
  protected:
    // Looks each key up with fromDatabase, which records a failure for an unknown key but still
    // returns a zeroed waypoint, so the route keeps its length. active is the zero-based index of
    // the waypoint being flown to.
    void setRoute(std::vector<const char*> keys, int32_t active) {
        std::vector<sim::GpsPlanWaypoint> waypoints;
        for (const char* k : keys) {
            waypoints.push_back(fromDatabase(k));
        }
        gps->setPlan(waypoints, active);
    }
    void select(int index) { gps->setNumber("FlightPlanWaypointIndex", index); }
};

TEST_F(Plan, BuiltInPlanIsActiveFromTheStart) {
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "SEA", "OLM", "MALAY", "BTG", "KPDX"}));
    EXPECT_EQ(gps->number("FlightPlanIsActiveFlightPlan"), 1.0);
    EXPECT_EQ(gps->number("FlightPlanWaypointsNumber"), 6.0);
    // Index 0 is the departure and ends no leg, so the first leg flown is the one that ends at
    // index 1.
    EXPECT_EQ(gps->number("FlightPlanActiveWaypoint"), 1.0);
    EXPECT_NEAR(gps->number("FlightPlanCruisingAltitude") * sim::kFeetPerMetre, 16000.0, 1e-6);

    select(0);
    EXPECT_EQ(gps->text("FlightPlanWaypointICAO"), "A      KSEA");
    EXPECT_EQ(gps->number("FlightPlanWaypointType"), 1.0);
    // Metres: 433 ft, the KSEA elevation used in the plan file tests, is 131.98 m.
    EXPECT_EQ(gps->number("FlightPlanWaypointAltitude"), 132.0);
    select(2);
    EXPECT_EQ(gps->text("FlightPlanWaypointIdent"), "OLM");
    EXPECT_EQ(gps->text("FlightPlanWaypointICAO"), "VK1    OLM");
    EXPECT_EQ(gps->text("FlightPlanWaypointAirwayIdent"), "V23");
    EXPECT_EQ(gps->number("FlightPlanWaypointType"), 3.0);
    select(3);
    EXPECT_EQ(gps->number("FlightPlanWaypointType"), 2.0);

    sim::AircraftState start{};
    ASSERT_TRUE(gps->startPosition(start));
    EXPECT_NEAR(start.latitude, 47.449, 1e-9);
    EXPECT_NEAR(start.longitude, -122.3093, 1e-9);
}

// Replaces the base SetUp without calling it, so the shipped data is not loaded. The points A
// (0,0), B (0,1), C (1,1) and D (1,2) make legs east, north and east. One degree along the equator
// or a meridian is 60 NM; C to D lies off the equator and is slightly shorter. B is active.
class GridPlan : public GpsTest {
  protected:
    void SetUp() override {
        // One airport with a variation of 10 degrees east, so magnetic = true - 10.
        sim::NavDatabase db;
        std::string error;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // database that did not load.
        ASSERT_TRUE(db.loadText("AIRPORT;XORG;K1;ORIGIN;0;0;0;10\n", "grid.dat", error)) << error;
        gps = std::make_unique<sim::GpsStandIn>(std::move(db));
        gps->setPlan(
            {sim::GpsStandIn::userWaypoint("A", 0, 0), sim::GpsStandIn::userWaypoint("B", 0, 1),
             sim::GpsStandIn::userWaypoint("C", 1, 1), sim::GpsStandIn::userWaypoint("D", 1, 2)},
            1);
    }
    void select(int index) { gps->setNumber("FlightPlanWaypointIndex", index); }
};

TEST_F(GridPlan, LegValuesAreReportedOnTheWaypointThatEndsTheLeg) {
    // A starts the plan and ends no leg, so its distance and heading are 0.
    select(0);
    EXPECT_EQ(gps->number("FlightPlanWaypointDistance"), 0.0);
    EXPECT_EQ(gps->number("FlightPlanWaypointMagneticHeading"), 0.0);
    select(1);  // A -> B: due east, 60 NM
    EXPECT_NEAR(gps->number("FlightPlanWaypointDistance"), 60.0 * kM, 1e-6);
    // True course 90 less 10 degrees of variation.
    EXPECT_NEAR(gps->number("FlightPlanWaypointMagneticHeading"), 80.0, 1e-9);
    select(2);  // B -> C: due north, 60 NM; 360 - 10
    EXPECT_NEAR(gps->number("FlightPlanWaypointDistance"), 60.0 * kM, 1e-6);
    // True course 0 less 10 would be -10; headings are brought back into the range up to 360.
    EXPECT_NEAR(gps->number("FlightPlanWaypointMagneticHeading"), 350.0, 1e-9);
    // The last index is 3. An index past the end is kept and reads back as written, while the
    // waypoint properties turn empty or 0.
    select(4);  // beyond the plan
    EXPECT_EQ(gps->number("FlightPlanWaypointDistance"), 0.0);
    EXPECT_EQ(gps->text("FlightPlanWaypointIdent"), "");
    EXPECT_EQ(gps->number("FlightPlanWaypointIndex"), 4.0);
}

TEST_F(GridPlan, RemainingDistancesRunFromTheAircraftAlongThePlan) {
    // Half a degree is 30 NM, too far from B for the plan to sequence, so B is still active when
    // the distances are read.
    placeAircraft(0, 0.5);  // half way to B, the active waypoint
    // Aircraft to B, B to C, then C to D. The last leg is computed, since at latitude 1 it is not
    // exactly 60 NM.
    double toD = 30.0 + 60.0 + sim::sphereDistanceNm(1, 1, 1, 2);
    select(0);
    EXPECT_EQ(gps->number("FlightPlanWaypointRemainingDistance"), 0.0);  // passed
    select(1);
    EXPECT_NEAR(gps->number("FlightPlanWaypointRemainingDistance"), 30.0 * kM, 1e-3);
    select(2);
    EXPECT_NEAR(gps->number("FlightPlanWaypointRemainingDistance"), 90.0 * kM, 1e-3);
    // The total is to the end of the plan, whichever waypoint is selected.
    EXPECT_NEAR(gps->number("FlightPlanWaypointRemainingTotalDistance"), toD * kM, 1e-3);
    select(3);
    EXPECT_NEAR(gps->number("FlightPlanWaypointRemainingDistance"), toD * kM, 1e-3);
}

// Two things move the plan on: coming within half a mile of the active waypoint, or crossing the
// line through it at right angles to the leg. Each position builds on the active waypoint reached
// by the one before, so the steps cannot be reordered.
TEST_F(GridPlan, SequencesAsTheAircraftPassesTheActiveWaypoint) {
    placeAircraft(0, 0.9);  // 6 NM before B
    EXPECT_EQ(gps->activeWaypoint(), 1);
    // 0.005 degrees is 0.3 NM.
    placeAircraft(0, 0.995);  // within half a mile
    EXPECT_EQ(gps->activeWaypoint(), 2);
    placeAircraft(0.5, 1.0);  // on the way to C
    EXPECT_EQ(gps->activeWaypoint(), 2);
    placeAircraft(1.0 - 2.0 / 60.0, 1.0);  // 2 NM before C
    EXPECT_EQ(gps->activeWaypoint(), 2);
    // One mile south of C and three miles east of it: outside the half mile and still short of the
    // line.
    placeAircraft(1.0 - 1.0 / 60.0, 1.05);  // 3 NM aside, not yet abeam
    EXPECT_EQ(gps->activeWaypoint(), 2);
    // 1.2 NM north of C and 1.8 NM east of it, about 2.2 NM away, so only the line can have caused
    // the step.
    placeAircraft(1.02, 1.03);  // past the line through C square to the leg, 2 NM away
    EXPECT_EQ(gps->activeWaypoint(), 3);
    placeAircraft(1, 2);  // the last waypoint stays active
    placeAircraft(1, 2.5);
    EXPECT_EQ(gps->activeWaypoint(), 3);
}

TEST_F(GridPlan, LockedActiveWaypointDoesNotSequence) {
    gps->setNumber("FlightPlanIsActiveWaypointLocked", 1);
    EXPECT_EQ(gps->number("FlightPlanIsActiveWaypointLocked"), 1.0);
    placeAircraft(0, 1);
    // Further updates on top of B must not wear the lock down.
    frames(3);
    EXPECT_EQ(gps->activeWaypoint(), 1);
    gps->setNumber("FlightPlanIsActiveWaypointLocked", 0);
    // The aircraft still stands on B, so the first update after unlocking makes the step.
    frame();
    EXPECT_EQ(gps->activeWaypoint(), 2);
}

TEST_F(GridPlan, InactivePlanNeitherSequencesNorReportsActive) {
    gps->setPlanActive(false);
    EXPECT_EQ(gps->number("FlightPlanIsActiveFlightPlan"), 0.0);
    // Switching the plan off keeps its waypoints.
    EXPECT_EQ(gps->number("FlightPlanWaypointsNumber"), 4.0);
    placeAircraft(0, 1);
    EXPECT_EQ(gps->activeWaypoint(), 1);
}

TEST_F(GridPlan, FlyingTheActiveLegMovesAtGroundSpeed) {
    sim::AircraftState a{};
    // 60 seconds at 360 knots is 6 NM, or 0.1 degrees along the equator. The zeroed state starts
    // at A, and the call moves this local state instead of the fixture's aircraft.
    gps->flyActiveLeg(a, 60.0, 360.0);  // 6 NM toward B
    EXPECT_NEAR(a.latitude, 0.0, 1e-9);
    EXPECT_NEAR(a.longitude, 0.1, 1e-9);
    // No time or a negative speed leaves the position as it is.
    gps->flyActiveLeg(a, 0.0, 360.0);
    gps->flyActiveLeg(a, 10.0, -50.0);
    EXPECT_NEAR(a.longitude, 0.1, 1e-9);

    // A whole flight: every waypoint becomes active in turn and the aircraft ends at D.
    std::vector<int32_t> seen;
    // One second at 900 knots is 0.25 NM, so the roughly 175 NM left take about 700 steps; the
    // limit ends the loop if the aircraft never arrives. The exact comparison works because the
    // flight has to stop on D itself and not near it.
    for (int i = 0; i < 10000 && !(a.latitude == 1.0 && a.longitude == 2.0); ++i) {
        gps->flyActiveLeg(a, 1.0, 900.0);
        // flyActiveLeg steers for the active waypoint and update changes it, so each move needs
        // its update before the next.
        gps->update(a);
        if (seen.empty() || seen.back() != gps->activeWaypoint()) {
            seen.push_back(gps->activeWaypoint());
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(a.latitude, 1.0);
    EXPECT_DOUBLE_EQ(a.longitude, 2.0);
}

TEST_F(Plan, AddByKeyKeepsTheActiveWaypoint) {
    setRoute({"A      KSEA", "VK1    SEA", "VK1    OLM", "A      KPDX"}, 2);
    gps->setText("FlightPlanNewWaypointICAO", "VK1    BTG");
    // Index 3 lies behind the active OLM at 2, so the active index stays.
    gps->setNumber("FlightPlanAddWaypoint", 3);
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "SEA", "OLM", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 2);
    sim::GpsPlanWaypoint btg = gps->planWaypoint(3);
    EXPECT_STREQ(btg.icao, "VK1    BTG");
    EXPECT_EQ(btg.type, 3);

    // At or before the active index the active waypoint moves with its waypoint.
    gps->setText("FlightPlanNewWaypointICAO", "NK1    BF");
    gps->setNumber("FlightPlanAddWaypoint", 2);
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "SEA", "BF", "OLM", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 3);
    EXPECT_EQ(gps->planWaypoint(2).type, 4);

    // Beyond the end appends; an unknown key or a negative index inserts nothing.
    gps->setText("FlightPlanNewWaypointICAO", "WK1    HAWKZ");
    gps->setNumber("FlightPlanAddWaypoint", 99);
    EXPECT_EQ(idents(*gps).back(), "HAWKZ");
    gps->setText("FlightPlanNewWaypointICAO", "VK1    NOPE");
    gps->setNumber("FlightPlanAddWaypoint", 1);
    // A known key again, so that -1 is refused for the index and not for the key.
    gps->setText("FlightPlanNewWaypointICAO", "VK1    SEA");
    gps->setNumber("FlightPlanAddWaypoint", -1);
    gps->setNumber("FlightPlanAddWaypoint", NAN);
    // The four of the route plus BTG, BF and HAWKZ.
    EXPECT_EQ(gps->planSize(), 7u);
}

TEST_F(Plan, AddByPositionAndIdentMakesAUserWaypoint) {
    setRoute({"A      KSEA", "VK1    SEA", "VK1    OLM"}, 1);
    gps->setNumber("FlightPlanNewWaypointLatitude", 47.46);
    gps->setNumber("FlightPlanNewWaypointLongitude", -122.305);
    gps->setText("FlightPlanNewWaypointIdent", "WPT-01");
    // No ICAO key was written, so position and identifier make the waypoint: type 5 with an empty
    // key.
    gps->setNumber("FlightPlanAddWaypoint", 2);
    sim::GpsPlanWaypoint w = gps->planWaypoint(2);
    EXPECT_STREQ(w.ident, "WPT-01");
    EXPECT_STREQ(w.icao, "");
    EXPECT_EQ(w.type, 5);
    EXPECT_DOUBLE_EQ(w.latitude, 47.46);
    EXPECT_DOUBLE_EQ(w.longitude, -122.305);
    // The writes are kept for a test to check.
    sim::GpsWrite last{};
    ASSERT_TRUE(gps->lastWrite("FlightPlanNewWaypointIdent", last));
    EXPECT_STREQ(last.text, "WPT-01");
    ASSERT_TRUE(gps->lastWrite("FlightPlanAddWaypoint", last));
    EXPECT_EQ(last.number, 2.0);
}

// A waypoint's airway names the leg that ends there. With MALAY between OLM and BTG, the leg into
// OLM is unchanged and keeps V23, but BTG, now at index 3, is reached from MALAY and loses it.
TEST_F(Plan, InsertionClearsTheAirwayOfTheFollowingLeg) {
    std::vector<sim::GpsPlanWaypoint> route = {
        fromDatabase("VK1    SEA"), fromDatabase("VK1    OLM"), fromDatabase("VK1    BTG")};
    std::snprintf(route[1].airway, sizeof route[1].airway, "V23");
    std::snprintf(route[2].airway, sizeof route[2].airway, "V23");
    gps->setPlan(route, 1);
    gps->setText("FlightPlanNewWaypointICAO", "WK1    MALAY");
    gps->setNumber("FlightPlanAddWaypoint", 2);
    EXPECT_STREQ(gps->planWaypoint(1).airway, "V23");
    EXPECT_STREQ(gps->planWaypoint(2).airway, "");
    EXPECT_STREQ(gps->planWaypoint(3).airway, "");
}

TEST_F(Plan, DeleteAndSetActive) {
    setRoute({"A      KSEA", "VK1    SEA", "VK1    OLM", "VK1    BTG", "A      KPDX"}, 3);
    gps->setNumber("FlightPlanDeleteWaypoint", 1);  // before the active one
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "OLM", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 2);            // still BTG
    // KPDX slides into index 2, so the active index keeps its number but now means another
    // waypoint.
    gps->setNumber("FlightPlanDeleteWaypoint", 2);  // the active one: the next becomes active
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "OLM", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 2);
    gps->setNumber("FlightPlanDeleteWaypoint", 7);
    EXPECT_EQ(gps->planSize(), 3u);

    gps->setNumber("FlightPlanActiveWaypoint", 1);
    EXPECT_EQ(gps->number("FlightPlanActiveWaypoint"), 1.0);
    gps->setNumber("FlightPlanActiveWaypoint", 3);  // out of range: ignored
    gps->setNumber("FlightPlanActiveWaypoint", -1);
    EXPECT_EQ(gps->activeWaypoint(), 1);

    // Each deletion moves the rest down, so index 0 empties the plan. An empty plan also stops
    // being active.
    for (int i = 0; i < 3; ++i) {
        gps->setNumber("FlightPlanDeleteWaypoint", 0);
    }
    EXPECT_EQ(gps->number("FlightPlanWaypointsNumber"), 0.0);
    EXPECT_EQ(gps->number("FlightPlanIsActiveFlightPlan"), 0.0);
}

TEST_F(Plan, DirectToDestinationMakesPresentPositionAndDestination) {
    // Set beforehand so that the last check can tell a cleared description from one that was never
    // there.
    gps->setDescription("TAVISK - KSEA/16L, KPDX/10R");
    placeAircraft(47.0, -122.0);
    gps->setText("FlightPlanNewWaypointICAO", "A      KOLM");
    gps->setNumber("FlightPlanDirectToDestination", 1);
    std::vector<sim::GpsPlanWaypoint> p = gps->plan();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_DOUBLE_EQ(p[0].latitude, 47.0);
    EXPECT_DOUBLE_EQ(p[0].longitude, -122.0);
    EXPECT_EQ(p[0].type, 5);
    EXPECT_STREQ(p[1].icao, "A      KOLM");
    EXPECT_EQ(gps->activeWaypoint(), 1);
    EXPECT_EQ(gps->number("FlightPlanIsActiveFlightPlan"), 1.0);
    EXPECT_EQ(gps->text("FlightPlanDescription"), "");  // a new plan
}

// Direct-to gives present position and LFPG with index 1 active. EGLL goes in at 1 and pushes LFPG
// to 2, which is then made active. Deleting the present position at 0 leaves EGLL and LFPG, with
// the active index back at 1.
TEST_F(Plan, RouteFromTwoAirportsAsTheFmcWritesIt) {
    gps->clearPlan();
    gps->setText("FlightPlanNewWaypointICAO", "A      LFPG");
    gps->setNumber("FlightPlanDirectToDestination", 1);
    gps->setText("FlightPlanNewWaypointICAO", "A      EGLL");
    gps->setNumber("FlightPlanAddWaypoint", 1);
    gps->setNumber("FlightPlanActiveWaypoint", 2);
    gps->setNumber("FlightPlanDeleteWaypoint", 0);
    EXPECT_EQ(idents(*gps), (Idents{"EGLL", "LFPG"}));
    EXPECT_EQ(gps->activeWaypoint(), 1);
}

TEST_F(Plan, DirectToAPlanEntryThroughTheTurnPoint) {
    setRoute(
        {"A      KSEA", "VK1    SEA", "VK1    OLM", "WK1    MALAY", "VK1    BTG", "A      KPDX"},
        1);
    placeAircraft(47.3, -122.4);
    // Direct to BTG (index 4) from active 1: three deletions, then the turn point.
    for (int i = 0; i < 3; ++i) {
        gps->setNumber("FlightPlanDeleteWaypoint", 1);
    }
    gps->setNumber("FlightPlanNewWaypointLatitude", 47.3);
    gps->setNumber("FlightPlanNewWaypointLongitude", -122.4);
    gps->setText("FlightPlanNewWaypointIdent", "T/P");
    gps->setNumber("FlightPlanAddWaypoint", 1);
    // The deletions leave BTG active at index 1. Adding the turn point there pushes BTG and the
    // active index to 2, so the turn point has to be made active explicitly.
    gps->setNumber("FlightPlanActiveWaypoint", 1);
    EXPECT_EQ(idents(*gps), (Idents{"KSEA", "T/P", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 1);
    frame();  // the turn point is where the aircraft is: passed at once
    EXPECT_EQ(gps->activeWaypoint(), 2);
}

TEST_F(Plan, PlanSettingsReadBackAndWritesAreCounted) {
    gps->clearWrites();
    gps->setNumber("FlightPlanCruisingAltitude", 10058.4);
    EXPECT_DOUBLE_EQ(gps->number("FlightPlanCruisingAltitude"), 10058.4);
    gps->setText("FlightPlanDescription", "TAVISK - EGLL/27L, LFPG/26R");
    EXPECT_EQ(gps->text("FlightPlanDescription"), "TAVISK - EGLL/27L, LFPG/26R");
    for (int i = 0; i < 3; ++i) {
        gps->setNumber("FlightPlanIsActiveWaypointLocked", 0);
    }
    EXPECT_EQ(gps->countWrites("FlightPlanIsActiveWaypointLocked"), 3);
    // One altitude, one description and three lock writes; repeating the same value still counts.
    EXPECT_EQ(gps->writes().size(), 5u);
    // Read-only properties ignore writes (still logged), unknown ids do nothing.
    gps->setNumber("FlightPlanWaypointsNumber", 0);
    EXPECT_EQ(gps->number("FlightPlanWaypointsNumber"), 6.0);
    gps->writeNumber(-1, 1);
    gps->writeText(9999, "x");
    // Starts at a value other than 0, so the 0 expected below must come from the call. The text
    // check below does the same with a non-null pointer.
    double v = 7;
    gps->readNumber(-5, v);
    EXPECT_EQ(v, 0.0);
    const char* t = "x";
    gps->readText(sim::kPropertyCount, t);
    EXPECT_EQ(t, nullptr);
    // One more than before: the read-only write is logged, the two with unknown ids are not.
    EXPECT_EQ(gps->writes().size(), 6u);
}

TEST_F(Plan, PropertyDirectory) {
    int32_t id = -7;
    ASSERT_TRUE(gps->propertyId("FlightPlanWaypointIdent", id));
    EXPECT_STREQ(gps->propertyName(id), "FlightPlanWaypointIdent");
    // Ids run from 0 without gaps. The round trip also shows that names are unique, since a name
    // shared by two ids could lead back to only one of them.
    for (int32_t i = 0; i < sim::kPropertyCount; ++i) {
        int32_t back = -1;
        ASSERT_TRUE(gps->propertyId(gps->propertyName(i), back));
        EXPECT_EQ(back, i);
    }
    // Differs from the real name only by a lower-case i: the lookup is case-sensitive, and a miss
    // sets the id to -1.
    EXPECT_FALSE(gps->propertyId("FlightPlanWaypointident", id));
    EXPECT_EQ(id, -1);
    EXPECT_FALSE(gps->propertyId(nullptr, id));
    EXPECT_EQ(gps->propertyName(-1), nullptr);
    // A text property read as a number gives 0; a number property read as text gives null.
    EXPECT_EQ(gps->number("FlightPlanDescription"), 0.0);
    const char* t = "x";
    gps->readText(sim::findProperty("FlightPlanWaypointsNumber"), t);
    EXPECT_EQ(t, nullptr);
}

}  // namespace
}  // namespace gpstest
