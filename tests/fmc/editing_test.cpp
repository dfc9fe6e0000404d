// Flight plan edits through the GPS module's edit properties: each scratchpad form with its
// errors, the two direct-to forms and the route from two airports.
#include "fmc/entry.h"
#include "fmc/plan_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nav/geo.h"
#include "tests/fmc/world_fixture.h"
#include "textutil/bounded.h"

namespace {

using fmctest::waypoint;
using fmctest::World;

// Empty fields don't count, so leading, trailing and doubled separators are harmless. At most
// three fields are kept: in "SEA//090/10/X" the empty one is skipped and X is dropped. Callers can
// rely on unused fields being empty strings.
TEST(EntryFields, SplitAtTheSeparatorSkippingEmptyFields) {
    struct Case {
        const char* text;
        int count;
        const char* a;
        const char* b;
        const char* c;
    };
    const Case cases[] = {
        {"SEA", 1, "SEA", "", ""},
        {"SEA/090/10", 3, "SEA", "090", "10"},
        {"SEA//090/10/X", 3, "SEA", "090", "10"},
        {"/SEA/", 1, "SEA", "", ""},
        {"///", 0, "", "", ""},
        {"N47 27.6/W122 18.3", 2, "N47 27.6", "W122 18.3", ""},
    };
    for (const Case& c : cases) {
        fmc::EntryFields f = fmc::splitEntry(c.text, "/");
        EXPECT_EQ(f.count, c.count) << c.text;
        EXPECT_STREQ(f.a, c.a) << c.text;
        EXPECT_STREQ(f.b, c.b) << c.text;
        EXPECT_STREQ(f.c, c.c) << c.text;
    }
}

class Editing : public World {
  protected:
    // Builds a plan of six entries with index 2, OLM, active. Loading a plan starts lookups of its
    // own, so the setup waits until activity is idle and the arrival airport is valid. Otherwise a
    // test could mistake that work for the result of its own edit. Any message raised meanwhile is
    // cleared, because a showing message can block an entry.
    void SetUp() override {
        World::SetUp();
        std::vector<sim::GpsPlanWaypoint> plan = {
            waypoint(*gps, "A      KSEA"), waypoint(*gps, "VK1    SEA"),
            waypoint(*gps, "VK1    OLM"),  waypoint(*gps, "WK1    MALAY"),
            waypoint(*gps, "VK1    BTG"),  waypoint(*gps, "A      KPDX")};
        gps->setPlan(plan, 2);
        tick();
        ASSERT_TRUE(
            tickUntil([&] { return look->activity == fmc::kIdle && look->arrivalAirport.valid; }));
        look->message[0] = '\0';
    }
    // Types the text and presses the line key of plan entry index. An inserted waypoint takes that
    // index and pushes the old entry and those after it down by one.
    void enter(const char* text, uint32_t index) {
        look->scratchpad[0] = '\0';
        look->message[0] = '\0';
        look->type(text);
        look->flightPlanLineKey(index);
    }
    std::vector<std::string> idents() const {
        std::vector<std::string> out;
        for (const sim::GpsPlanWaypoint& w : gps->plan()) {
            out.push_back(w.ident);
        }
        return out;
    }
    // The counter is global and keeps its value from one test to the next, so the expected name is
    // worked out from it and not written as a constant. Call this before the entry is made,
    // because the insertion moves the counter on.
    std::string nextUserName(int offset = 0) const {
        char name[16];
        std::snprintf(name, sizeof name, "WPT-%02d", fmc::userWaypointCounter + offset);
        return name;
    }
};

// South and west come out negative, and minutes are divided by 60: N47 27.6 is 47 + 0.46 = 47.46.
// Minutes may be left out, and text after a valid number is ignored, so "5x" counts as 5. The
// limits themselves, 90 and 180, are accepted.
TEST_F(Editing, LatitudeLongitudeEntriesInsertUserWaypoints) {
    struct Case {
        const char* entry;
        double latitude;
        double longitude;
    };
    const Case cases[] = {
        {"N47 27.6/W122 18.3", 47.46, -122.305},
        {"N47/W122", 47.0, -122.0},
        {"N47 5x/W122", 47.0 + 5.0 / 60.0, -122.0},
        {"S33 52.0/E151 12.5", -(33.0 + 52.0 / 60.0), 151.0 + 12.5 / 60.0},
        {"N90/E180", 90.0, 180.0},
    };
    const int32_t first = fmc::userWaypointCounter;
    for (const Case& c : cases) {
        std::string name = nextUserName();
        size_t before = gps->planSize();
        enter(c.entry, 3);
        ASSERT_EQ(gps->planSize(), before + 1) << c.entry;
        sim::GpsPlanWaypoint w = gps->planWaypoint(3);
        EXPECT_EQ(std::string(w.ident), name) << c.entry;
        EXPECT_NEAR(w.latitude, c.latitude, 1e-9) << c.entry;
        EXPECT_NEAR(w.longitude, c.longitude, 1e-9) << c.entry;
        EXPECT_STREQ(look->scratchpad, "") << c.entry;
        EXPECT_EQ(look->currentPage, 1) << c.entry;
        // The insertion at 3 lies behind the active entry, so the active index must still be 2
        // afterwards.
        EXPECT_EQ(gps->activeWaypoint(), 2) << "the active index is written back";
    }
    EXPECT_EQ(fmc::userWaypointCounter, first + 5) << "one number per waypoint, never reused";
}

// A rejected entry changes nothing: the text stays in the scratchpad to be corrected, the plan
// keeps its size and no user waypoint number is used up. A minus sign in the degrees is a format
// error, while one in the minutes is out of range, as the next test shows.
TEST_F(Editing, MalformedLatitudeLongitudeIsAFormatError) {
    // Minutes that strtod reads as infinite or not a number are no number either.
    const char* entries[] = {"N47 x5/W122",   "N/W122",           "Nx/W122",      "N-5/W122",
                             "N47/W",         "N47/Wabc 5",       "N47 inf/W122", "N47 nan/W122",
                             "N47 -INF/W122", "N47/W122 INFINITY"};
    for (const char* entry : entries) {
        int32_t counter = fmc::userWaypointCounter;
        size_t before = gps->planSize();
        enter(entry, 3);
        EXPECT_STREQ(look->message, "FORMAT ERROR") << entry;
        EXPECT_STREQ(look->scratchpad, entry) << entry;
        EXPECT_EQ(gps->planSize(), before) << entry;
        EXPECT_EQ(fmc::userWaypointCounter, counter) << entry;
    }
}

// These entries parse as numbers but don't give a valid position. Without a space, "N4727.6" is
// read as thousands of degrees. Minutes must stay below 60, and a limit allows no minutes on top,
// so 90 degrees and 0.1 minutes fails. The last two entries check that very large numbers are
// refused and don't wrap round into range.
TEST_F(Editing, CoordinatesBeyondTheGlobeAreOutOfRange) {
    const char* entries[] = {"N4727.6/W12218.3", "N91/W122",
                             "N47/W181",         "N47 60/W122",
                             "N47/W122 60.0",    "N90 0.1/W122",
                             "S47/E180 30",      "N47 -5/W122",
                             "N47 1E39/W122",    "N99999999999999999999/W122"};
    for (const char* entry : entries) {
        size_t before = gps->planSize();
        enter(entry, 3);
        EXPECT_STREQ(look->message, "ENTRY OUT OF RANGE") << entry;
        EXPECT_STREQ(look->scratchpad, entry) << entry;
        EXPECT_EQ(gps->planSize(), before) << entry;
    }
}

// The same text is accepted once no message is showing. The message is set after typing and the
// key is pressed directly, because enter would clear the message first.
TEST_F(Editing, AShowingMessageStopsALatitudeLongitudeEntry) {
    look->scratchpad[0] = '\0';
    look->type("N47/W122");
    look->setMessage("CHECK POSITION");
    size_t before = gps->planSize();
    look->flightPlanLineKey(3);
    EXPECT_EQ(gps->planSize(), before);
    EXPECT_STREQ(look->scratchpad, "N47/W122");
}

// Inserting at the active index leaves that index at 2, so PAE becomes the active waypoint in
// place of OLM.
TEST_F(Editing, AnIdentifierInsertsTheFacility) {
    enter("PAE", 2);
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->currentPage, 1);
    EXPECT_EQ(idents(),
              (std::vector<std::string>{"KSEA", "SEA", "PAE", "OLM", "MALAY", "BTG", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 2) << "the new waypoint takes the active index";

    // KPDX is in the plan, yet the entry still fails: the identifier search covers navaids and
    // intersections, not airports or existing plan entries.
    enter("KPDX", 1);  // airports are not searched
    EXPECT_STREQ(look->message, "NOT FOUND");
    EXPECT_EQ(gps->planSize(), 7u);
}

// Delete mode lasts for one line key. The flag is dropped with the deletion, so the next key press
// can't remove a second waypoint.
TEST_F(Editing, DeleteModeDeletesTheEntry) {
    look->deleteMode = true;
    look->flightPlanLineKey(3);
    EXPECT_FALSE(look->deleteMode);
    EXPECT_EQ(idents(), (std::vector<std::string>{"KSEA", "SEA", "OLM", "BTG", "KPDX"}));
}

// "DELETE" hides the scratchpad: typed text must end delete mode, or the next line key would
// delete a waypoint instead of inserting what was typed.
TEST_F(Editing, TypingEndsDeleteMode) {
    look->deleteMode = true;
    look->type("PAE");
    EXPECT_FALSE(look->isDeleteMode());
    look->flightPlanLineKey(2);
    EXPECT_EQ(idents(),
              (std::vector<std::string>{"KSEA", "SEA", "PAE", "OLM", "MALAY", "BTG", "KPDX"}));
}

// An intersection such as MALAY needs no further data, so activity stays idle. A VOR starts a
// navaid lookup, and the navaid page opens when its details arrive.
TEST_F(Editing, AnEmptyScratchpadOpensTheWaypointPage) {
    look->flightPlanLineKey(3);
    EXPECT_EQ(look->currentPage, 2);
    EXPECT_EQ(look->waypointPageIndex, 3);
    EXPECT_STREQ(look->waypointTitle, "INT MALAY");
    EXPECT_EQ(look->activity, fmc::kIdle);

    look->flightPlanLineKey(2);
    EXPECT_STREQ(look->waypointTitle, "VOR OLM");
    EXPECT_EQ(look->activity, fmc::kNavaidForPage);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->currentPage, fmc::kNavaidPage);
    // Draws the page directly, since the title is written when the page is rendered and not when
    // it is opened.
    look->renderPage();
    EXPECT_STREQ(look->title, "OLM VOR");
    EXPECT_NEAR(look->navaidDetails.frequency, 113.4, 1e-9);

    // A marker text shows whether any of the three calls touches the title. The index is stored
    // even when no page opens: 40 lies beyond the six entries and is still kept, so
    // waypointPageIndex alone doesn't prove that an entry exists.
    std::strcpy(look->title, "UNCHANGED");
    look->flightPlanLineKey(0);  // the first and last entries have no page of their own
    look->flightPlanLineKey(5);
    look->flightPlanLineKey(40);
    EXPECT_STREQ(look->title, "UNCHANGED");
    EXPECT_EQ(look->waypointPageIndex, 40);
}

// The entry is read as place, magnetic bearing and distance in nautical miles. The bearing and
// distance are stored at once, but the point can't be worked out until the position of the place
// arrives, so the insertion happens in a later tick.
TEST_F(Editing, PlaceBearingDistanceInsertsThePointAndNamesItAfterThePlace) {
    sim().setMagneticVariation(15.4);
    enter("SEA/090/10", 2);
    EXPECT_EQ(look->pbdBearing, 90);
    EXPECT_FLOAT_EQ(look->pbdDistance, 10.0f);
    EXPECT_EQ(look->activity, fmc::kPlaceBearingDistance);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    sim::GpsPlanWaypoint w = gps->planWaypoint(2);
    EXPECT_STREQ(w.ident, "SEA1");
    // 10 NM from the VOR on the true course 090 + 15.4.
    nav::Position expected{};
    // gpsDestination takes the course in radians with the sign reversed. The magnetic bearing 90
    // plus the variation 15.4 is 105.4 degrees true, passed as about -1.84. That course points
    // south of east, which the two comparisons further down confirm without using this formula.
    nav::gpsDestination({47.4354, -122.3097}, 10.0, -(90.0 + 15.4) * nav::kDegToRad, &expected);
    EXPECT_NEAR(w.latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(w.longitude, expected.longitude, 1e-9);
    float d = 0.0f;
    nav::gpsDistance({47.4354, -122.3097}, {w.latitude, w.longitude}, &d);
    EXPECT_NEAR(d, 10.0f, 1e-3f);
    EXPECT_LT(w.latitude, 47.4354) << "south of east";
    EXPECT_GT(w.longitude, -122.3097);
    EXPECT_EQ(gps->activeWaypoint(), 2);

    // With SEA1 and SEA2 in the plan the next one is SEA3; a distance of 0 is accepted.
    tick(0.6);
    // The number after the place name is the next one not used in the plan. SEA2 goes in at index
    // 2 and pushes SEA1 to 3, so the third entry at index 4 lands just after SEA1.
    enter("SEA/180/0", 2);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    tick(0.6);
    EXPECT_STREQ(gps->planWaypoint(2).ident, "SEA2");
    enter("SEA/270/5.5", 4);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_STREQ(gps->planWaypoint(4).ident, "SEA3");
}

TEST_F(Editing, MalformedPlaceBearingDistanceIsAFormatError) {
    // Every number must be finite and in range: "INF", "1E39" or a bearing past 360 would put
    // the waypoint nowhere.
    const char* entries[] = {
        "SEA/090",      "SEA/-5/10",     "SEA/X/10",         "SEA/090/X",         "SEA/090/-1",
        "SEA/090/nan",  "SEA/090/INF",   "SEA/090/INFINITY", "SEA/090/1E39",      "SEA/090/1E300",
        "SEA/090/-INF", "SEA/090/10801", "SEA/361/10",       "SEA/99999999999/10"};
    // All the numbers are checked before the place is looked up, so activity stays idle and no
    // late answer can insert a point. The list also covers a missing distance, a negative value,
    // and a bearing too large for a 32-bit integer.
    for (const char* entry : entries) {
        size_t before = gps->planSize();
        enter(entry, 2);
        EXPECT_STREQ(look->message, "FORMAT ERROR") << entry;
        EXPECT_STREQ(look->scratchpad, entry) << entry;
        EXPECT_EQ(look->activity, fmc::kIdle) << entry;
        EXPECT_EQ(gps->planSize(), before) << entry;
    }
}

// Two waypoints go in at the active index: T/P at the aircraft's present position, then the typed
// facility. The leg to PAE therefore starts where the aircraft is and not at SEA, the entry
// before.
TEST_F(Editing, DirectToATypedIdentifier) {
    sim().setPosition(47.0, -122.5);
    look->type("PAE");
    look->directToEntry();
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(idents(), (std::vector<std::string>{"KSEA", "SEA", "T/P", "PAE", "OLM", "MALAY",
                                                  "BTG", "KPDX"}));
    sim::GpsPlanWaypoint tp = gps->planWaypoint(2);
    EXPECT_NEAR(tp.latitude, 47.0, 1e-9);
    EXPECT_NEAR(tp.longitude, -122.5, 1e-9);
    // The turn point is active; the module sequences past it at its next update.
    EXPECT_GE(gps->activeWaypoint(), 2);
    tick();
    EXPECT_EQ(gps->activeWaypoint(), 3);
}

// The entries from the active one up to the target are removed, here indexes 2, 3 and 4 (OLM,
// MALAY and BTG). T/P takes index 2, so KPDX follows it directly.
TEST_F(Editing, DirectToAFlightPlanEntryDeletesTheEntriesBetween) {
    sim().setPosition(47.0, -122.5);
    look->directToIndex(5);  // active 2: three entries go
    EXPECT_EQ(idents(), (std::vector<std::string>{"KSEA", "SEA", "T/P", "KPDX"}));
    EXPECT_EQ(gps->activeWaypoint(), 2);

    // With a target before the active index there is nothing between to remove. A second T/P goes
    // in at index 2 and the first moves to 3.
    look->directToIndex(1);  // before the active one: nothing deleted
    EXPECT_EQ(idents(), (std::vector<std::string>{"KSEA", "SEA", "T/P", "T/P", "KPDX"}));
    EXPECT_EQ(look->currentPage, fmc::kDataIndexPage) << "no page change";
}

// The six entries of the old plan are replaced, not added to. Only the two identifiers are set
// here, and they are enough to build the route. Index 1 is active at the end, so guidance is
// towards the arrival airport. The scratchpad is emptied although its text plays no part.
TEST_F(Editing, CreateFlightPlanLeavesDepartureThenArrivalActive) {
    textutil::copyText(look->departureAirport.ident, "KBFI");
    textutil::copyText(look->arrivalAirport.ident, "KOLM");
    look->type("X");
    look->createFlightPlan();
    EXPECT_EQ(idents(), (std::vector<std::string>{"KBFI", "KOLM"}));
    EXPECT_EQ(gps->activeWaypoint(), 1);
    EXPECT_STREQ(look->scratchpad, "");
}

}  // namespace
