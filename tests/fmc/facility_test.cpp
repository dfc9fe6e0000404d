// Facility requests and their collection, the identifier search with its candidate list, and the
// request state machine, against the stand-in's GPS module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "nav/geo.h"
#include "nav/runway_vars.h"
#include "tests/fmc/world_fixture.h"
#include "textutil/bounded.h"

namespace {

using fmctest::World;

// Returns a pointer into the airport passed in, or null when no end has that designation. It is
// valid only as long as the record is left alone, and the bridge's own record is filled anew by
// later airport requests.
const nav::RunwayInfo* findRunway(const nav::AirportInfo& airport, const char* designation) {
    for (int i = 0; i < airport.runwayCount; ++i) {
        if (std::strcmp(airport.runways[i].designation, designation) == 0) {
            return &airport.runways[i];
        }
    }
    return nullptr;
}

class Facilities : public World {
  protected:
    // Requests an airport through the bridge and ticks until it is collected.
    const nav::AirportInfo& collectAirport(const char* ident) {
        // The check is an EXPECT because an ASSERT would need a function returning void. The
        // result is a reference to the bridge's own record, not a copy.
        look->gpsBridge->requestAirport(ident);
        EXPECT_TRUE(tickUntil([&] { return look->gpsBridge->requestComplete(); }));
        return look->gpsBridge->requestedAirport;
    }
};

TEST_F(Facilities, AirportRunwaysAreSplitIntoEndsWithMagneticHeadingsAndLandingAids) {
    const nav::AirportInfo& a = collectAirport("KSEA");
    EXPECT_STREQ(a.ident, "KSEA");
    EXPECT_EQ(a.valid, 1);
    EXPECT_NEAR(a.latitude, 47.449, 1e-6);
    EXPECT_NEAR(a.longitude, -122.3093, 1e-6);
    EXPECT_DOUBLE_EQ(a.elevation, 132.0);
    // The loop below reads six entries, so a wrong count has to end the test here.
    ASSERT_EQ(a.runwayCount, 6);

    // One expected runway end. The headings follow from the true direction less the east
    // variation: 180 - 15.4 = 164.6, and 164.6 + 180 = 344.6 for the opposite end. 34C has no aid
    // although 16C has one, so an aid belongs to one end and not to the runway.
    struct End {
        const char* designation;
        double heading;
        const char* aid;
        double aidMhz;
        double length;
    };
    // Direction 180 true, variation 15.4 east.
    const End ends[] = {
        {"16L", 164.6, "ILS", 110.3, 3627}, {"34R", 344.6, "ILS", 110.3, 3627},
        {"16C", 164.6, "ILS", 111.1, 2873}, {"34C", 344.6, "", 0.0, 2873},
        {"16R", 164.6, "ILS", 111.7, 2591}, {"34L", 344.6, "ILS", 111.7, 2591},
    };
    for (int i = 0; i < 6; ++i) {
        const nav::RunwayInfo& r = a.runways[i];
        EXPECT_STREQ(r.designation, ends[i].designation) << i;
        EXPECT_NEAR(r.heading, ends[i].heading, 1e-9) << r.designation;
        EXPECT_STREQ(r.aidName, ends[i].aid) << r.designation;
        EXPECT_NEAR(r.aidFrequency, ends[i].aidMhz, 1e-9) << r.designation;
        EXPECT_DOUBLE_EQ(r.length, ends[i].length) << r.designation;
        EXPECT_DOUBLE_EQ(r.width, 46.0) << r.designation;
    }
    // Both ends carry the runway's one position.
    EXPECT_DOUBLE_EQ(a.runways[0].latitude, a.runways[1].latitude);
    EXPECT_NEAR(a.runways[0].latitude, 47.4638, 1e-9);

    ASSERT_EQ(a.frequencyCount, 5) << "landing aids are not communication frequencies";
    EXPECT_STREQ(a.frequencies[0].name, "SEATTLE ATIS");
    EXPECT_NEAR(a.frequencies[0].value, 118.0, 1e-9);
    EXPECT_STREQ(a.frequencies[4].name, "SEATTLE APPROACH");
    EXPECT_NEAR(a.frequencies[4].value, 119.2, 1e-9);
}

TEST_F(Facilities, SingleEndsOppositeHeadingWrapAndNamesUpperCased) {
    // A small database takes the place of the default one. It holds two runways with two ends and
    // one with a single end, which makes five ends. Type 1 in a FREQ row gives a communication
    // frequency here, and the rows of type 2 are landing aids.
    startWithDatabase(
        "AIRPORT;XTST;K1;TEST;46.0;-124.0;5;0\n"
        "RUNWAY;01L-19R;46.0;-124.0;5;26.0;2000;45\n"
        "RUNWAY;09;46.0;-124.0;5;90.0;800;20\n"
        "RUNWAY;18-36;46.0;-124.0;5;196.0;1500;30\n"
        "FREQ;1;Test tower;118100000\n"
        "FREQ;2;ILS 19R;110100000\n"
        "FREQ;2;LOC 09;109500000\n");
    // A variation that takes the first end of 01L-19R above 180 degrees.
    sim().setMagneticVariation(-170.0);
    const nav::AirportInfo& a = collectAirport("XTST");
    ASSERT_EQ(a.runwayCount, 5);
    // The ends are looked up by name, so this test does not depend on their order.
    const nav::RunwayInfo* r01 = findRunway(a, "01L");
    const nav::RunwayInfo* r19 = findRunway(a, "19R");
    const nav::RunwayInfo* r09 = findRunway(a, "09");
    const nav::RunwayInfo* r18 = findRunway(a, "18");
    const nav::RunwayInfo* r36 = findRunway(a, "36");
    // The pointers are used below, so a missing end must stop the test before one of them is
    // dereferenced.
    ASSERT_TRUE(r01 && r19 && r09 && r18 && r36);
    // Subtracting a variation of -170 adds 170: 26 + 170 = 196 for 01L, and 90 + 170 = 260 for 09.
    EXPECT_DOUBLE_EQ(r01->heading, 196.0);
    EXPECT_DOUBLE_EQ(r19->heading, 16.0) << "196 + 180 - 360";
    EXPECT_DOUBLE_EQ(r09->heading, 260.0);
    EXPECT_DOUBLE_EQ(r18->heading, 366.0) << "a first end is not brought back";
    // The second end is brought back by one turn: 366 + 180 - 360 = 186.
    EXPECT_DOUBLE_EQ(r36->heading, 186.0);
    EXPECT_STREQ(r19->aidName, "ILS");
    EXPECT_DOUBLE_EQ(r19->aidFrequency, 110.1);
    EXPECT_STREQ(r01->aidName, "") << "only the end named after the prefix";
    EXPECT_STREQ(r09->aidName, "LOC");
    EXPECT_DOUBLE_EQ(r09->aidFrequency, 109.5);
    ASSERT_EQ(a.frequencyCount, 1);
    EXPECT_STREQ(a.frequencies[0].name, "TEST TOWER");
}

TEST_F(Facilities, AnOppositeEndAtExactly360StaysAt360) {
    startWithDatabase(
        "AIRPORT;XTST;K1;TEST;46.0;-124.0;5;0\n"
        "RUNWAY;18-36;46.0;-124.0;5;196.0;1500;30\n");
    // 196 - 16 gives exactly 180 for the first end, so the opposite one lands on 360. Only a value
    // above 360 is reduced, and the heading is therefore not turned into 0.
    sim().setMagneticVariation(16.0);
    const nav::AirportInfo& a = collectAirport("XTST");
    ASSERT_EQ(a.runwayCount, 2);
    EXPECT_DOUBLE_EQ(a.runways[0].heading, 180.0);
    EXPECT_DOUBLE_EQ(a.runways[1].heading, 360.0);
}

TEST_F(Facilities, RunwayEndsStopAtFifty) {
    const nav::AirportInfo& a = collectAirport("XCAP");
    EXPECT_EQ(a.runwayCount, nav::kMaxRunways);
    for (int i = 0; i < a.runwayCount; ++i) {
        // Each of the fifty slots must hold a real end, so the cap is reached without gaps.
        EXPECT_NE(a.runways[i].designation[0], '\0') << i;
    }
    // Two ends per runway put the 25th runway's second end at index 49, the last slot. The airport
    // has further runways, or the cap would not be tested.
    EXPECT_STREQ(a.runways[49].designation, "25L") << "the 25th runway's second end";
    // The bridge's record is followed by the navaid record: it must be untouched.
    EXPECT_EQ(look->gpsBridge->requestedNavaid.icao[0], '\0');
}

TEST_F(Facilities, CommunicationFrequenciesStopAtFifty) {
    std::string text =
        "AIRPORT;XFRQ;K1;FREQUENCIES;46.0;-124.0;5;0\n"
        "RUNWAY;01-19;46.0;-124.0;5;10.0;2000;45\n";
    // Fifty-five frequencies go past the cap by five, and the landing aid comes after them all. A
    // reader that stopped at the cap would miss it.
    for (int i = 0; i < 55; ++i) {
        text += "FREQ;1;A VERY LONG FREQUENCY NAME " + std::to_string(i) + ";" +
                std::to_string(118000000 + i * 25000) + "\n";
    }
    text += "FREQ;2;ILS 01;110100000\n";
    startWithDatabase(text.c_str());
    const nav::AirportInfo& a = collectAirport("XFRQ");
    EXPECT_EQ(a.frequencyCount, nav::kMaxFrequencies);
    // The 23 characters kept and the terminator fill a field of 24.
    EXPECT_STREQ(a.frequencies[49].name, "A VERY LONG FREQUENCY N") << "cut to its field";
    // The entry at index 49 has 118000000 + 49 * 25000 = 119225000 Hz, which is 119.225 MHz. The
    // first fifty are kept and the later ones dropped.
    EXPECT_NEAR(a.frequencies[49].value, 119.225, 1e-9);
    // Landing aids after the cap are still matched.
    EXPECT_DOUBLE_EQ(a.runways[0].aidFrequency, 110.1);
}

TEST_F(Facilities, VorAndNdbRequestsGiveMhzAndKhz) {
    look->gpsBridge->requestVor("VK1    SEA");
    EXPECT_FALSE(look->gpsBridge->requestComplete());
    ASSERT_TRUE(tickUntil([&] { return look->gpsBridge->requestComplete(); }));
    // This is a copy, since the next request reuses the bridge's record.
    nav::NavaidInfo vor = look->gpsBridge->requestedNavaid;
    EXPECT_NEAR(vor.frequency, 116.8, 1e-9);
    EXPECT_NEAR(vor.latitude, 47.4354, 1e-9);
    EXPECT_EQ(vor.found, 1);

    look->gpsBridge->requestNdb("NK1    HFN");
    EXPECT_FALSE(look->gpsBridge->requestComplete()) << "a new request is pending again";
    ASSERT_TRUE(tickUntil([&] { return look->gpsBridge->requestComplete(); }));
    EXPECT_NEAR(look->gpsBridge->requestedNavaid.frequency, 1025.5, 1e-9);

    look->gpsBridge->requestFacility("WK1    MALAY");
    ASSERT_TRUE(tickUntil([&] { return look->gpsBridge->requestComplete(); }));
    EXPECT_NEAR(look->gpsBridge->requestedNavaid.latitude, 46.35, 1e-9);
    // A waypoint has no frequency, so the 1025.5 of the NDB requested before must not be left in
    // the record.
    EXPECT_EQ(look->gpsBridge->requestedNavaid.frequency, 0.0);
}

TEST_F(Facilities, TheAnswerWaitsForTheModulesDelay) {
    gps->setAnswerDelay(3);
    look->gpsBridge->requestVor("VK1    SEA");
    int updates = 0;
    // The limit of 20 updates keeps the loop from running on if the answer does not come.
    while (!look->gpsBridge->requestComplete() && updates < 20) {
        tick();
        ++updates;
    }
    EXPECT_EQ(updates, 3);

    // Even without a delay the answer is not taken inside the request itself; it still needs one
    // update to collect it.
    gps->setAnswerDelay(0);
    look->gpsBridge->requestVor("VK1    OLM");
    look->update();  // same frame: a module answering at once is collected at the next update
    EXPECT_TRUE(look->gpsBridge->requestComplete());
}

TEST_F(Facilities, PollingKeepsTheActiveWaypointSequencing) {
    // The lock is set from outside and a single update has to release it, although no request is
    // under way.
    gps->setNumber("FlightPlanIsActiveWaypointLocked", 1.0);
    ASSERT_TRUE(gps->waypointLocked());
    tick();
    EXPECT_FALSE(gps->waypointLocked());
}

// ---------------------------------------------------------------- identifier search

TEST_F(Facilities, SearchWithoutMatchesReportsNotFound) {
    // An empty result list forces the case without matches, whatever the database holds.
    gps->overrideSearchResults({});
    look->type("ABC");
    look->searchIdent(look->scratchpad, "VNW", 9);
    EXPECT_STREQ(look->message, "NOT FOUND");
    EXPECT_STREQ(look->scratchpad, "ABC");
    EXPECT_EQ(look->activity, fmc::kIdle);
}

TEST_F(Facilities, ASingleMatchNamedOtherwiseIsNotFound) {
    // The cursor search gives the next facility in alphabetical order.
    look->type("SEB");
    // The one facility found does not begin with SEB, so it must not be taken for what was typed.
    // The text stays in the scratchpad.
    look->searchIdent(look->scratchpad, "V", 9);
    EXPECT_STREQ(look->message, "NOT FOUND");
    EXPECT_STREQ(look->scratchpad, "SEB");
    EXPECT_EQ(look->activity, fmc::kIdle);
}

TEST_F(Facilities, ASingleMatchThatBeginsWithTheTypedTextIsUsed) {
    look->type("SE");
    look->searchIdent(look->scratchpad, "V", 9);
    EXPECT_STREQ(look->message, "");
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->activity, fmc::kNavaidForPage);
    // The request for the single match goes out within the search, which is why its key already
    // stands in the navaid record. The page changes only when the answer has arrived.
    EXPECT_STREQ(look->gpsBridge->requestedNavaid.icao, "VK1    SEA");
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == fmc::kNavaidPage; }));
    EXPECT_EQ(look->activity, fmc::kIdle);
    // The title is read after rendering, because drawing the page is what fills it in.
    look->renderPage();
    EXPECT_STREQ(look->title, "SEA VOR");
}

TEST_F(Facilities, SeveralMatchesBecomeCandidatesWithDistances) {
    look->type("TWN");
    look->searchIdent(look->scratchpad, "VNW", 4);
    EXPECT_EQ(look->activity, fmc::kCandidateLookup);
    EXPECT_EQ(look->candidateCount, 2);
    // The third argument of the search is stored while the candidates are looked up, so that it is
    // still known when one of them is chosen.
    EXPECT_EQ(look->searchPurpose, 4);
    EXPECT_STREQ(look->scratchpad, "TWN") << "kept for the selection page";
    // The page is set to another number first, so that the change to 12 at the end of the lookup
    // can be seen.
    look->currentPage = 0;
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->currentPage, 12);
    // The index counts the candidates already dealt with, so at the end it equals their number.
    EXPECT_EQ(look->candidateIndex, 2);
    for (int i = 0; i < 2; ++i) {
        const nav::Candidate& c = look->candidates[i];
        float expected = 0.0f;
        nav::gpsDistance({47.449, -122.309}, {c.latitude, c.longitude}, &expected);
        // A distance that was not filled in would fail here, before it is compared with the one
        // computed from the aircraft's position.
        EXPECT_GT(c.distance, 50.0f);
        EXPECT_NEAR(c.distance, expected, 0.01f);
        EXPECT_GT(c.frequency, 112.0);
    }
    EXPECT_STRNE(look->candidates[0].icao, look->candidates[1].icao);
}

TEST_F(Facilities, DuplicateKeysAreKeptOnce) {
    // DBL: a VOR listed twice and an NDB: three matches, two keys.
    look->type("DBL");
    look->searchIdent(look->scratchpad, "VNW", 8);
    EXPECT_EQ(look->candidateCount, 2);
    EXPECT_EQ(look->activity, fmc::kCandidateLookup);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    bool vor = false;
    bool ndb = false;
    // The order of the two candidates is left open: each flag is set by whichever entry has both
    // the type letter and the matching frequency.
    for (int i = 0; i < 2; ++i) {
        vor = vor || (look->candidates[i].icao[0] == 'V' && look->candidates[i].frequency == 115.0);
        ndb = ndb || (look->candidates[i].icao[0] == 'N' && look->candidates[i].frequency == 255.0);
    }
    EXPECT_TRUE(vor && ndb);

    // Three identical keys leave one, which is used at once.
    gps->overrideSearchResults({"VK1    SEA", "VK1    SEA", "VK1    SEA"});
    look->scratchpad[0] = '\0';
    // With the duplicates removed, one key is left. That is the count which decides, so the
    // facility is requested directly and no selection page is shown.
    look->type("SEA");
    look->searchIdent(look->scratchpad, "V", 9);
    EXPECT_EQ(look->candidateCount, 1);
    EXPECT_EQ(look->activity, fmc::kNavaidForPage);
    EXPECT_STREQ(look->scratchpad, "");
}

TEST_F(Facilities, TheCandidateListStopsAtAHundred) {
    std::vector<std::string> keys;
    // The keys F0 to F129 all differ, so none is removed as a duplicate and only the cap shortens
    // the list. The first hundred are kept, hence F99 at index 99.
    for (int i = 0; i < 130; ++i) {
        keys.push_back("WK1    F" + std::to_string(i));
    }
    gps->overrideSearchResults(keys);
    look->searchIdent("F", "VNW", 8);
    EXPECT_EQ(look->candidateCount, nav::kMaxCandidates);
    EXPECT_STREQ(look->candidates[99].icao, "WK1    F99");
}

TEST_F(Facilities, ACandidateThatNeverAnswersIsDroppedAfterTenSeconds) {
    // The unknown key stands between two known ones, so the test sees both that the lookup goes on
    // after it and that the list closes up.
    gps->overrideSearchResults({"VK1    SEA", "VK1    NOPE", "VK1    OLM"});
    look->searchIdent("X", "V", 8);
    ASSERT_EQ(look->candidateCount, 3);
    tick();
    tick();
    EXPECT_EQ(look->candidateIndex, 1) << "waiting on the unknown key";
    // A tick is a tenth of a second. With the two before, this makes 97 ticks or 9.7 seconds, just
    // short of the limit.
    for (int i = 0; i < 95; ++i) {
        tick();
    }
    EXPECT_EQ(look->activity, fmc::kCandidateLookup) << "still waiting before ten seconds";
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 40));
    // The dropped entry leaves no gap: OLM moves from slot 2 to slot 1 and carries its own
    // frequency.
    EXPECT_EQ(look->candidateCount, 2);
    EXPECT_STREQ(look->candidates[0].icao, "VK1    SEA");
    EXPECT_STREQ(look->candidates[1].icao, "VK1    OLM");
    EXPECT_NEAR(look->candidates[1].frequency, 113.4, 1e-9);
    EXPECT_EQ(look->currentPage, 12);
}

TEST_F(Facilities, WhenNoCandidateAnswersTheLookupEndsNotInDatabase) {
    gps->overrideSearchResults({"VK1    NOPE", "NK1    NADA"});
    look->currentPage = 0;
    look->searchIdent("N", "VN", 8);
    // The candidates are waited for one after the other, ten seconds or 100 ticks each, so two
    // need about 200; the limit of 300 leaves room.
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 300));
    EXPECT_EQ(look->candidateCount, 0);
    EXPECT_STREQ(look->message, "NOT IN DATABASE");
    // With no candidate left there is nothing to select, so the page must not change to the
    // selection page.
    EXPECT_EQ(look->currentPage, 0);
}

// ---------------------------------------------------------------- unanswered requests

TEST_F(Facilities, AKeyRequestUnansweredForTenSecondsIsAbandoned) {
    gps->setAnswerDelay(sim::GpsStandIn::kNever);
    look->type("KSEA");
    look->lineSelect(0);  // DATA index: airport
    ASSERT_EQ(look->activity, fmc::kAirportForPage);
    // 99 ticks stay just below the limit, and the few allowed after the loop have to bring the
    // state back to idle.
    for (int i = 0; i < 99; ++i) {
        tick();
    }
    EXPECT_EQ(look->activity, fmc::kAirportForPage) << "9.9 s: still waiting";
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 5));
    EXPECT_STREQ(look->message, "NOT IN DATABASE");
    // The pending request is withdrawn as well, not just the state. Otherwise the late answer
    // below could still be collected.
    EXPECT_EQ(look->gpsBridge->pendingRequest, nav::kNoRequest);
    EXPECT_FALSE(look->gpsBridge->requestComplete());
    EXPECT_EQ(look->currentPage, fmc::kDataIndexPage);

    // A late answer is not taken for a new request's.
    gps->answerPendingRequests();
    tick();
    EXPECT_EQ(look->activity, fmc::kIdle);
    EXPECT_EQ(look->currentPage, fmc::kDataIndexPage);
}

TEST_F(Facilities, AStoppedClockDoesNotAbandonARequest) {
    gps->setAnswerDelay(sim::GpsStandIn::kNever);
    look->gpsBridge->requestVor("VK1    SEA");
    // The state and its callback are set by hand, as they would be while a radio is tuned. When
    // the answer is collected, the callback stores the ident in vor1Ident.
    look->activity = fmc::kVor1Tuning;
    look->facilityCallback = fmc::FacilityCallback::forNavaid(&fmc::FMC::vorRadioCallback);
    // 200 updates are far beyond the twenty required, but no simulation time passes, so the
    // request must stay open and still accept its answer.
    for (int i = 0; i < 200; ++i) {
        look->update();  // the time value stands still
    }
    EXPECT_EQ(look->activity, fmc::kVor1Tuning);
    gps->answerPendingRequests();
    tick();
    EXPECT_EQ(look->activity, fmc::kIdle);
    EXPECT_STREQ(look->vor1Ident, "SEA");
}

// With time acceleration ten seconds of simulation time pass in a few updates: a request is
// given up only when both ten seconds and twenty updates have passed without an answer.
TEST_F(Facilities, UnderTimeAccelerationARequestWaitsTwentyUpdates) {
    gps->setAnswerDelay(6);  // four seconds an update: 24 s of simulation time
    look->gpsBridge->requestVor("VK1    SEA");
    look->activity = fmc::kVor1Tuning;
    look->facilityCallback = fmc::FacilityCallback::forNavaid(&fmc::FMC::vorRadioCallback);
    // The answer comes after 24 seconds, past the ten second limit, but within only six updates.
    // Both limits must be exceeded, so the request survives.
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 10, 4.0));
    EXPECT_STREQ(look->vor1Ident, "SEA");

    gps->setAnswerDelay(sim::GpsStandIn::kNever);
    // The meaning of a line key depends on the page, so the index page is set before key 0 is used
    // to request an airport.
    look->currentPage = fmc::kDataIndexPage;
    look->type("KSEA");
    look->lineSelect(0);  // DATA index: airport
    ASSERT_EQ(look->activity, fmc::kAirportForPage);
    for (int i = 0; i < 20; ++i) {
        tick(4.0);
    }
    EXPECT_EQ(look->activity, fmc::kAirportForPage) << "80 s, but only 20 updates";
    // The twentieth update still waits and the request may end only after it, so two more updates
    // are allowed.
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 2, 4.0));
    EXPECT_STREQ(look->message, "NOT IN DATABASE");
}

TEST_F(Facilities, UnderTimeAccelerationACandidateWaitsTwentyUpdates) {
    gps->overrideSearchResults({"VK1    SEA", "VK1    OLM"});
    // Each candidate needs six updates, which is 24 seconds here. With the time limit alone both
    // would be dropped and the list would end up empty.
    gps->setAnswerDelay(6);
    look->searchIdent("X", "V", 8);
    ASSERT_EQ(look->candidateCount, 2);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }, 40, 4.0));
    EXPECT_EQ(look->candidateCount, 2) << "no candidate dropped";
    EXPECT_EQ(look->currentPage, 12);
}

// ---------------------------------------------------------------- airport states

TEST_F(Facilities, FromEntryCheckThenToEntryBuildsTheRoute) {
    textutil::copyText(look->departureAirport.ident, "KSEA");
    textutil::copyText(look->arrivalAirport.ident, "KPDX");
    textutil::copyText(look->departureRunway, "16L");
    // With an arrival pending, the departure check passes on to the destination entry; without one
    // it ends idle, as the position test below relies on.
    look->arrivalPending = true;
    look->activity = fmc::kFromAirportEntry;
    look->update();  // still 100 s: no sync
    EXPECT_EQ(look->activity, fmc::kFromAirportCheck);
    // The variables of the old runway are cleared first, so that nobody reads them as the new
    // airport's while the request is under way.
    EXPECT_DOUBLE_EQ(named("TAVISK_DEP_RWY_LATITUDE"), 0.0) << "cleared before the request";
    ASSERT_TRUE(tickUntil([&] { return look->activity != fmc::kFromAirportCheck; }));
    EXPECT_EQ(look->activity, fmc::kToAirportEntry);
    EXPECT_EQ(look->departureAirport.valid, 1);
    EXPECT_EQ(look->departureAirport.runwayCount, 6);
    // The stored runway was matched and published.
    EXPECT_NEAR(named("TAVISK_DEP_RWY_LATITUDE"), 47.4638, 1e-9);
    EXPECT_NEAR(named("TAVISK_DEP_RWY_ORIENTATION"), 164.6, 1e-9);
    // A designation has up to three characters, as in 16L, and needs one more for the terminator.
    // It is published packed into a number, so it is unpacked before the comparison.
    char designation[4];
    nav::unpackDesignation(named("TAVISK_DEP_RWY_DESIGNATION"), designation);
    EXPECT_STREQ(designation, "16L");

    // This text gives the scratchpad something to lose, since the destination itself is already
    // stored in the arrival record.
    look->type("KPDX");
    tick();
    EXPECT_STREQ(look->scratchpad, "") << "the new route empties the scratchpad";
    ASSERT_EQ(gps->planSize(), 2u);
    EXPECT_STREQ(gps->planWaypoint(0).ident, "KSEA");
    EXPECT_STREQ(gps->planWaypoint(1).ident, "KPDX");
    // Index 0 is the departure, so the first leg leads to the destination at index 1.
    EXPECT_EQ(gps->activeWaypoint(), 1);
}

TEST_F(Facilities, UnknownAirportsEndTheEntryStates) {
    textutil::copyText(look->departureAirport.ident, "KXYZ");
    look->activity = fmc::kFromAirportEntry;
    // One update is enough to end the state: an ident that is not found gives its message at once,
    // without the ten seconds a request may take.
    look->update();
    EXPECT_EQ(look->activity, fmc::kIdle);
    EXPECT_STREQ(look->message, "DEP NOT FOUND");

    look->message[0] = '\0';
    textutil::copyText(look->arrivalAirport.ident, "KXYZ");
    look->activity = fmc::kToAirportEntry;
    look->update();
    EXPECT_EQ(look->activity, fmc::kIdle);
    EXPECT_STREQ(look->message, "ARR NOT FOUND");
    EXPECT_EQ(gps->planSize(), 0u);
}

TEST_F(Facilities, DepartureFarFromTheAircraftAsksToCheckThePosition) {
    struct Case {
        double latitude;
        double longitude;
        int32_t flag;
        const char* message;
    };
    // The first two rows differ only in the flag, which shows that the check depends on it. In the
    // third the aircraft is 47.50 - 47.449 = 0.051 degrees north, about 3 NM, so no message
    // appears although the flag is set.
    const Case cases[] = {
        {45.5887, -122.5975, 1, "CHECK POSITION"},  // at KPDX
        {45.5887, -122.5975, 0, ""},
        {47.50, -122.309, 1, ""},  // about 3 NM from KSEA
    };
    for (const Case& c : cases) {
        sim().setPosition(c.latitude, c.longitude);
        sim().setModuleVar60(c.flag);
        look->message[0] = '\0';
        textutil::copyText(look->departureAirport.ident, "KSEA");
        // No arrival is pending, so the state ends idle after the departure check and the message
        // can be read there.
        look->arrivalPending = false;
        look->activity = fmc::kFromAirportEntry;
        look->update();
        ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
        EXPECT_STREQ(look->message, c.message) << c.latitude << " flag " << c.flag;
    }
}

// Both points share a longitude, so the distance comes from latitude alone, at 60 NM a degree:
// 10.0 / 60.0 is exactly the limit and counts as outside, while 9.99 NM counts as near.
TEST_F(Facilities, NearDepartureIsStrictlyWithinTenMiles) {
    sim().setPosition(47.0, -122.0);
    // Ten NM north on the 60 NM sphere, and just inside.
    EXPECT_FALSE(look->nearDeparture(47.0 + 10.0 / 60.0, -122.0));
    EXPECT_TRUE(look->nearDeparture(47.0 + 9.99 / 60.0, -122.0));
}

}  // namespace
