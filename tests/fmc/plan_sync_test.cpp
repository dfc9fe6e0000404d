// The flight plan mirror: when the sync runs, what it copies, the departure and arrival requests
// it starts and the runways it recovers from the plan description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gauge/log.h"
#include "nav/runway_vars.h"
#include "tests/fmc/world_fixture.h"
#include "tests/support/build_paths.h"
#include "tests/support/log_capture.h"
#include "textutil/bounded.h"

namespace {

using fmctest::waypoint;
using fmctest::World;

// The FMC's log lines while the object lives, with logging on whatever a test before left.
class FmcLog {
  public:
    // wasOn has already taken the earlier setting when this body runs, because member initialisers
    // come before the constructor's body.
    FmcLog() { gauge::debugLogging = true; }
    ~FmcLog() { gauge::debugLogging = wasOn; }
    // A copy would restore the logging flag a second time, at the end of its own lifetime, so
    // copying is ruled out.
    FmcLog(const FmcLog&) = delete;
    FmcLog& operator=(const FmcLog&) = delete;
    std::string take() { return capture.take(); }

  private:
    bool wasOn = gauge::debugLogging;
    testsupport::LogCapture capture{gauge::setLogSink};
};

class PlanSync : public World {
  protected:
    // Each key has the type letter first and the ident from the eighth character on, so the
    // padding blanks count: "VK1    SEA" is V, K1, four blanks, SEA. The active argument is the
    // index of the waypoint being flown to.
    void setPlan(const std::vector<const char*>& keys, int32_t active = 1) {
        std::vector<sim::GpsPlanWaypoint> plan;
        for (const char* key : keys) {
            plan.push_back(waypoint(*gps, key));
        }
        gps->setPlan(plan, active);
    }
    // Counts waypoints read, not sync runs: each sync writes the index once per waypoint, so with
    // a plan of two waypoints every run adds 2.
    int syncs() { return gps->countWrites("FlightPlanWaypointIndex"); }
};

TEST_F(PlanSync, CopiesTheGpsPlanIntoTheMirror) {
    setPlan({"A      KSEA", "VK1    SEA", "VK1    OLM", "WK1    MALAY", "A      KPDX"});
    std::vector<sim::GpsPlanWaypoint> plan = gps->plan();
    // The GPS gives altitudes in metres and the mirror keeps feet: 1000 m is expected as 3280.8.
    plan[2].altitude = 1000.0;
    std::strcpy(plan[2].airway, "V23");
    std::strcpy(plan[3].airway, "V23");
    // Index 2 becomes the active waypoint, which decides where activeDistance is measured to
    // further down.
    gps->setPlan(plan, 2);
    gps->setCruisingAltitude(10058.4);  // 32999.6 ft
    tick();
    ASSERT_TRUE(look->planActive);
    ASSERT_EQ(look->planCount, 5u);
    EXPECT_EQ(look->cruiseAltitude, 33000);
    const nav::PlanWaypoint* w = look->planWaypoints;
    EXPECT_STREQ(w[0].ident, "KSEA");
    EXPECT_STREQ(w[0].icao, "A      KSEA");
    EXPECT_STREQ(w[1].icao, "VK1    SEA");
    EXPECT_EQ(w[1].type, 3);
    EXPECT_EQ(w[3].type, 2);
    EXPECT_NEAR(w[2].altitude, 3280.8, 1e-9);
    EXPECT_NEAR(w[3].latitude, 46.35, 1e-9);
    EXPECT_STREQ(w[0].airway, "") << "the first waypoint has no airway";
    EXPECT_STREQ(w[2].airway, "V23");
    EXPECT_STREQ(w[3].airway, "V23");

    // Each leg's figures sit on the waypoint it starts from.
    for (uint32_t i = 0; i + 1 < 5; ++i) {
        // The GPS attaches a leg's figures to the waypoint where the leg ends, so the mirror's
        // entry i is compared with GPS waypoint i + 1. The index has to be written before the
        // figures are read, as it selects the waypoint they describe.
        gps->setNumber("FlightPlanWaypointIndex", i + 1);
        EXPECT_FLOAT_EQ(w[i].legCourse,
                        static_cast<float>(gps->number("FlightPlanWaypointMagneticHeading")));
        EXPECT_FLOAT_EQ(w[i].legDistance,
                        static_cast<float>(gps->number("FlightPlanWaypointDistance") / 1852.176));
        EXPECT_GT(w[i].legDistance, 0.5f);
    }
    EXPECT_EQ(w[4].legDistance, 0.0f) << "the last leg figures are never written";
    // Distance to the active waypoint, index 2. The total below is read at index 4, the last
    // waypoint, and so must be the larger of the two.
    gps->setNumber("FlightPlanWaypointIndex", 2);
    EXPECT_NEAR(look->activeDistance, gps->number("FlightPlanWaypointRemainingDistance") / 1852.176,
                1e-3);
    gps->setNumber("FlightPlanWaypointIndex", 4);
    EXPECT_GT(look->totalDistance, look->activeDistance);
    EXPECT_NEAR(look->totalDistance,
                gps->number("FlightPlanWaypointRemainingTotalDistance") / 1852.176, 1e-3);
}

TEST_F(PlanSync, RunsAtMostEveryHalfSecondOfAdvancingTime) {
    setPlan({"A      KSEA", "A      KPDX"});
    // Setting up the plan may write the index as well, so the count starts afresh just before the
    // first update.
    gps->clearWrites();
    look->update();  // 100 s, last sync 0
    EXPECT_EQ(syncs(), 2);
    look->update();  // time stands still
    tick(0.5);       // 100.5: not above 100 + 0.5
    EXPECT_EQ(syncs(), 2);
    tick(0.01);
    EXPECT_EQ(syncs(), 4);
    sim().setSimTime(90.0);  // backwards
    for (int i = 0; i < 10; ++i) {
        tick(0.1);
    }
    EXPECT_EQ(syncs(), 4) << "stopped until the time passes the last sync + 0.5";
    sim().setSimTime(101.0);
    tick(0.1);
    EXPECT_EQ(syncs(), 6);
}

TEST_F(PlanSync, WithoutAnActivePlanTheRunwayVariablesAreClearedAndTheMirrorKept) {
    setPlan({"A      KSEA", "VK1    SEA", "A      KPDX"});
    tick();
    ASSERT_TRUE(look->planActive);
    // Publishes a runway so that there is something to clear; without it the zeros checked below
    // would prove nothing for the departure.
    look->setDepartureRunway(nav::RunwayInfo{"16L", 47.0, -122.0, 0, 164.6, 3000, 45, "", 0});
    ASSERT_NE(named("TAVISK_DEP_RWY_LATITUDE"), 0.0);

    gps->setPlanActive(false);
    tick(0.6);
    EXPECT_FALSE(look->planActive);
    EXPECT_EQ(look->planCount, 3u) << "the module's count is still read";
    EXPECT_STREQ(look->planWaypoints[1].ident, "SEA") << "the array is left as it was";
    for (const char* name :
         {"TAVISK_DEP_RWY_LATITUDE", "TAVISK_DEP_RWY_LONGITUDE", "TAVISK_DEP_RWY_ORIENTATION",
          "TAVISK_DEP_RWY_DESIGNATION", "TAVISK_ARR_RWY_LATITIDE", "TAVISK_ARR_RWY_LONGITUDE",
          "TAVISK_ARR_RWY_ORIENTATION", "TAVISK_ARR_RWY_DESIGNATION"}) {
        EXPECT_EQ(named(name), 0.0) << name;
    }

    gps->setPlanActive(true);
    gps->clearPlan();
    // Activated once more after clearing, so that the missing waypoints are the only reason left
    // for the mirror to report no active plan.
    gps->setPlanActive(true);
    tick(0.6);
    EXPECT_FALSE(look->planActive) << "an active plan without waypoints";
}

// The array is replaced only when a plan needs more room, so the capacity goes from 5 to 8 and
// stays there. After the shorter plan the pointer is unchanged and the capacity exceeds the count,
// so readers must stop at planCount.
TEST_F(PlanSync, TheArrayGrowsButNeverShrinks) {
    setPlan({"A      KSEA", "VK1    SEA", "VK1    OLM", "VK1    BTG", "A      KPDX"});
    tick();
    EXPECT_EQ(look->planCapacity, 5u);
    setPlan({"A      KSEA", "VK1    SEA", "VK1    OLM", "WK1    MALAY", "VK1    BTG", "VK1    UBG",
             "VK1    CVO", "A      KPDX"});
    tick(0.6);
    EXPECT_EQ(look->planCount, 8u);
    EXPECT_EQ(look->planCapacity, 8u);
    EXPECT_STREQ(look->planWaypoints[7].ident, "KPDX");
    const nav::PlanWaypoint* array = look->planWaypoints;
    setPlan({"A      KSEA", "VK1    SEA", "VK1    OLM", "VK1    BTG", "A      KPDX"});
    tick(0.6);
    EXPECT_EQ(look->planCount, 5u);
    EXPECT_EQ(look->planCapacity, 8u);
    EXPECT_EQ(look->planWaypoints, array);
    EXPECT_STREQ(look->planWaypoints[4].ident, "KPDX");
}

// The altitude is converted to feet and rounded to the nearest hundred: 1051.58 m is just above
// 3450 ft and gives 3500, 1051.55 m just below and gives 3400. The order of the cases matters,
// since 0 and -50 must leave the 33000 of the first case standing.
TEST_F(PlanSync, CruisingAltitudeRoundsToHundredsAndIgnoresNonPositiveValues) {
    setPlan({"A      KSEA", "A      KPDX"});
    const std::pair<double, int32_t> cases[] = {
        {10058.4, 33000}, {0.0, 33000},    {-50.0, 33000},
        {1066.8, 3500},   {1051.58, 3500}, {1051.55, 3400},
    };
    for (const auto& [metres, feet] : cases) {
        gps->setCruisingAltitude(metres);
        // 0.6 s is enough to pass the half-second limit, so every case gets its own sync.
        tick(0.6);
        EXPECT_EQ(look->cruiseAltitude, feet) << metres;
    }
}

// Only one airport request runs at a time. The first sync records the departure and starts its
// check; the arrival ident stays empty until that check is over, and only then are the arrival's
// details asked for.
TEST_F(PlanSync, NewDepartureAndArrivalAreRequestedInTurn) {
    setPlan({"A      KSEA", "VK1    SEA", "A      KPDX"});
    gps->setDescription("TAVISK - KSEA/16L, KPDX/10R");
    tick();
    EXPECT_EQ(look->activity, fmc::kFromAirportCheck);
    EXPECT_STREQ(look->departureIdent, "KSEA");
    EXPECT_STREQ(look->departureRunway, "16L");
    EXPECT_STREQ(look->arrivalIdent, "") << "not in the same sync";
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kToAirportDetails; }));
    EXPECT_STREQ(look->departureAirport.ident, "KSEA");
    EXPECT_STREQ(look->arrivalIdent, "KPDX");
    EXPECT_STREQ(look->arrivalRunway, "10R");
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->arrivalAirport.runwayCount, 6);
    EXPECT_NEAR(named("TAVISK_ARR_RWY_ORIENTATION"), 114.0 - 15.4, 1e-9);
    // The variable holds a number, so the designation travels packed in it. Three characters and
    // the terminator need exactly these four bytes.
    char designation[4];
    nav::unpackDesignation(named("TAVISK_ARR_RWY_DESIGNATION"), designation);
    EXPECT_STREQ(designation, "10R");
    nav::unpackDesignation(named("TAVISK_DEP_RWY_DESIGNATION"), designation);
    EXPECT_STREQ(designation, "16L");

    // The same ends again request nothing, also after the plan was off for a while.
    gps->setPlanActive(false);
    tick(0.6);
    gps->setPlanActive(true);
    // Resets the count after the plan has come back on, so that only requests made from here on
    // are seen. The ten ticks of 0.6 s below each allow a sync.
    gps->clearWrites();
    for (int i = 0; i < 10; ++i) {
        tick(0.6);
    }
    EXPECT_EQ(gps->countWrites("WaypointAirportICAO"), 0);
}

// A plan that does not start at an airport: nothing asks airport details of its first waypoint,
// so the arrival's are asked at once, not after that request's 10-second time-out.
TEST_F(PlanSync, APlanNotStartingAtAnAirportGetsItsArrivalAtOnce) {
    const std::vector<sim::GpsPlanWaypoint> firsts = {
        waypoint(*gps, "VK1    SEA"), waypoint(*gps, "WK1    MALAY"),
        sim::GpsStandIn::userWaypoint("T/P", 47.40, -122.35)};
    for (const sim::GpsPlanWaypoint& first : firsts) {
        // A fresh world for each first waypoint: the remembered idents are empty again, so the
        // arrival counts as new, and the request count starts from nothing.
        start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
        FmcLog log;
        gps->setPlan({first, waypoint(*gps, "VK1    OLM"), waypoint(*gps, "A      KPDX")}, 1);
        // 3 s: well within a request's time-out.
        EXPECT_TRUE(tickUntil(
            [&] { return look->arrivalAirport.valid == 1 && look->activity == fmc::kIdle; }, 30))
            << first.ident;
        EXPECT_STREQ(look->arrivalAirport.ident, "KPDX") << first.ident;
        EXPECT_EQ(look->arrivalAirport.runwayCount, 6) << first.ident;
        // One request in all, the arrival's. A second would mean that the first waypoint had been
        // asked for too.
        EXPECT_EQ(gps->countWrites("WaypointAirportICAO"), 1) << first.ident;
        EXPECT_EQ(log.take().find("Activity: FROM Airport Check"), std::string::npos)
            << first.ident;
    }
}

// While an answer is awaited, the state is logged once, not at every update.
TEST_F(PlanSync, AWaitingCheckIsLoggedOnce) {
    // Delays the answers so that a waiting state lasts over several updates; with instant answers
    // a state logged at every update could go unnoticed.
    gps->setAnswerDelay(5);
    FmcLog log;
    setPlan({"A      KSEA", "VK1    SEA", "A      KPDX"});
    ASSERT_TRUE(
        tickUntil([&] { return look->arrivalAirport.valid == 1 && look->activity == fmc::kIdle; }));
    const std::string lines = log.take();
    for (const std::string state :
         {"Activity: FROM Airport Check", "Activity: TO Airport Details"}) {
        std::size_t first = lines.find(state);
        EXPECT_NE(first, std::string::npos) << state;
        // Looks for a second occurrence after the first. If there was none at all, first + 1 wraps
        // round to 0 and the search again finds nothing, so only the check above fails.
        EXPECT_EQ(lines.find(state, first + 1), std::string::npos) << state << "\n" << lines;
    }
}

// A sync that finds the FMC busy must not record the new departure ident. The plan then still
// differs from what is remembered, and the next sync after the activity returns to idle picks the
// change up.
TEST_F(PlanSync, AChangeWhileBusyIsDetectedLater) {
    setPlan({"A      KSEA", "A      KPDX"});
    look->activity = fmc::kNavaidForPage;  // busy with something else
    tick();
    EXPECT_STREQ(look->departureIdent, "");
    look->activity = fmc::kIdle;
    tick(0.6);
    EXPECT_STREQ(look->departureIdent, "KSEA");
    EXPECT_EQ(look->activity, fmc::kFromAirportCheck);
}

// A lookup on the DATA page pressed right after the tick that started a sync's airport check
// takes the check's place; the check must be asked again, or the runway list stays empty and
// the runway variables unpublished until the plan changes.
TEST_F(PlanSync, ACheckDisplacedByALookupIsAskedAgain) {
    // Covers both checks, each displaced once by an airport lookup and once by a navaid lookup.
    // The airport lookups ask for the opposite end of the plan, so an answer stored in the wrong
    // place would show up in the idents compared below.
    const struct {
        int32_t check;
        const char* key;  // DATA index key of the lookup
        const char* typed;
    } cases[] = {{fmc::kFromAirportCheck, "airport", "KPDX"},
                 {fmc::kFromAirportCheck, "VOR", "SEA"},
                 {fmc::kToAirportDetails, "airport", "KSEA"},
                 {fmc::kToAirportDetails, "NDB", "BF"}};
    for (const auto& c : cases) {
        start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
        setPlan({"A      KSEA", "VK1    SEA", "A      KPDX"});
        gps->setDescription("TAVISK - KSEA/16L, KPDX/10R");
        // Stops at the very tick that enters the check, so that the key press below lands while
        // its answer is still outstanding.
        ASSERT_TRUE(tickUntil([&] { return look->activity == c.check; }));
        look->currentPage = fmc::kDataIndexPage;
        look->type(c.typed);
        // The first three line keys of the DATA index select airport, VOR and NDB, in that order.
        look->lineSelect(std::string(c.key) == "airport" ? 0 : std::string(c.key) == "VOR" ? 1 : 2);
        ASSERT_NE(look->activity, c.check) << c.typed << ": the lookup did not start";

        // More has to happen than in an undisturbed plan: the lookup must finish first, and only a
        // later sync can ask the displaced check again, hence the explicit limit of 200 ticks.
        ASSERT_TRUE(tickUntil(
            [&] {
                return look->activity == fmc::kIdle && look->departureAirport.valid == 1 &&
                       look->arrivalAirport.valid == 1;
            },
            200))
            << c.typed;
        // The repeated check works in the background: the page opened by the lookup must stay on
        // the screen.
        EXPECT_EQ(look->currentPage,
                  std::string(c.key) == "airport" ? fmc::kAirportPage : fmc::kNavaidPage)
            << c.typed;
        EXPECT_STREQ(look->departureAirport.ident, "KSEA") << c.typed;
        EXPECT_STREQ(look->arrivalAirport.ident, "KPDX") << c.typed;
        char designation[4];
        nav::unpackDesignation(named("TAVISK_DEP_RWY_DESIGNATION"), designation);
        EXPECT_STREQ(designation, "16L") << c.typed;
        nav::unpackDesignation(named("TAVISK_ARR_RWY_DESIGNATION"), designation);
        EXPECT_STREQ(designation, "10R") << c.typed;

        // Answered once: nothing is asked again at later syncs.
        int requests = gps->countWrites("WaypointAirportICAO");
        for (int i = 0; i < 10; ++i) {
            tick(0.6);
        }
        EXPECT_EQ(gps->countWrites("WaypointAirportICAO"), requests) << c.typed;
    }
}

// The runways are taken from the text after a slash, the departure's before the first comma and
// the arrival's after it. A token ends at the next comma, keeps its blanks, as in " 28L X", and is
// cut to nine characters, so "0123456789AB" becomes "012345678". A text without the leading
// "TAVISK - " yields no runways.
TEST_F(PlanSync, RunwayTokensOfTheDescription) {
    struct Case {
        const char* description;
        const char* departure;
        const char* arrival;
    };
    const Case cases[] = {
        {"TAVISK - KSEA/16L, KPDX/10R", "16L", "10R"},
        {"TAVISK - KSEA, KPDX/10R", "", "10R"},
        {"TAVISK - KSEA/34C", "34C", ""},
        {"TAVISK - KSEA/16R, KPDX/ 28L X, more", "16R", " 28L X"},
        {"TAVISK - KSEA/0123456789AB, KPDX", "012345678", ""},
        {"KSEA/16L, KPDX/10R", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
        setPlan({"A      KSEA", "A      KPDX"});
        gps->setDescription(c.description);
        // The arrival ident is filled in later than the departure's, so once it is set both runway
        // fields can be compared.
        ASSERT_TRUE(tickUntil([&] { return look->arrivalIdent[0] != '\0'; }));
        EXPECT_STREQ(look->departureRunway, c.departure) << c.description;
        EXPECT_STREQ(look->arrivalRunway, c.arrival) << c.description;
    }
}

TEST_F(PlanSync, AnUnknownFirstWaypointDoesNotBlockTheArrival) {
    // After a direct-to the plan starts at the aircraft's position, which is no airport: nothing
    // is asked of it, and the arrival's details are asked in the same sync.
    setPlan({"A      KSEA", "A      KPDX"});
    // The destination has to be in place before the flag below triggers the direct-to, which
    // replaces the plan by two waypoints: the aircraft's position and KPDX.
    gps->setText("FlightPlanNewWaypointICAO", "A      KPDX");
    gps->setNumber("FlightPlanDirectToDestination", 1.0);
    ASSERT_EQ(gps->planSize(), 2u);
    tick();
    EXPECT_EQ(look->activity, fmc::kToAirportDetails);
    ASSERT_TRUE(tickUntil([&] { return look->arrivalAirport.valid == 1; }, 30));
    EXPECT_STREQ(look->arrivalAirport.ident, "KPDX");
    // Passing over the first waypoint is no error, so the pilot must not see a message.
    EXPECT_STREQ(look->message, "");
    int before = gps->countWrites("WaypointAirportICAO");
    EXPECT_EQ(before, 1) << "only the arrival is an airport";
    for (int i = 0; i < 10; ++i) {
        tick(0.6);
    }
    EXPECT_EQ(gps->countWrites("WaypointAirportICAO"), before) << "not asked again";
}

// The ident fields keep nine characters, so a plan's ident has to be cut the same way before it is
// compared. Otherwise "DEPARTURE-POINT" would differ from the stored "DEPARTURE" at every sync and
// be taken for a new departure each time.
TEST_F(PlanSync, LongIdentsAreComparedAsKept) {
    std::vector<sim::GpsPlanWaypoint> plan = {
        sim::GpsStandIn::userWaypoint("DEPARTURE-POINT", 47.0, -122.0),
        sim::GpsStandIn::userWaypoint("ARRIVAL-POINT-X", 46.0, -122.0)};
    gps->setPlan(plan, 1);
    gps->setAnswerDelay(0);
    tick();
    EXPECT_STREQ(look->departureIdent, "DEPARTURE") << "cut to its field";
    // 120 ticks of 0.2 s are 24 s, time for whatever the new plan set off to settle before the
    // count is taken. The 30 ticks of 0.6 s that follow each allow another sync, so a request
    // repeated at every sync would raise it.
    for (int i = 0; i < 120; ++i) {
        tick(0.2);
    }
    int requests = gps->countWrites("WaypointAirportICAO");
    for (int i = 0; i < 30; ++i) {
        tick(0.6);
    }
    EXPECT_EQ(gps->countWrites("WaypointAirportICAO"), requests) << "no request at every sync";
}

}  // namespace
