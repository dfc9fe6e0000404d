// INIT page: its drawing (FROM/TO pair, position, cost index, cruise level) and its keys, the
// FROM/TO entry up to the new flight plan it makes.
#include <string>
#include <vector>

#include "tests/airbus/airbus_fixture.h"
#include "tests/support/build_paths.h"

namespace airbustest {
namespace {

// The whole page with the figures that change from case to case.
std::vector<Cell> initCells(const std::string& fromTo, uint32_t fromToColour,
                            const std::string& flight, const std::string& latitude,
                            const std::string& longitude, const std::string& cost,
                            const std::string& level) {
    // Every data line is first expected empty in cyan. A line that the list below leaves out, such
    // as the right side of rows 5 and 6, is thereby still checked for its colour and for stray
    // text.
    std::vector<Cell> cells;
    for (int i = 0; i < 12; ++i) {
        cells.push_back(data(i, "", kCyan));
    }
    std::vector<Cell> rows = {
        label(left(1), "CO RTE"),
        data(left(1), "----", kCyan),
        label(right(1), "FROM/TO"),
        data(right(1), fromTo, fromToColour),
        label(left(2), "ALTN RTE"),
        data(left(2), "----", kCyan),
        label(right(2), "ALTN"),
        data(right(2), "----", kCyan),
        label(left(3), "FLT NBR"),
        data(left(3), flight, kCyan),
        data(right(3), "ALIGN IRS>", kAmber),
        label(left(4), "LAT"),
        data(left(4), latitude, kCyan),
        label(right(4), "LON"),
        data(right(4), longitude, kCyan),
        label(left(5), "COST INDEX"),
        data(left(5), cost, kCyan),
        label(left(6), "CRZ FL"),
        data(left(6), level, kCyan),
    };
    // The rows must follow the blanks: both name the same lines, and the later cell has to replace
    // the earlier one.
    cells.insert(cells.end(), rows.begin(), rows.end());
    return cells;
}

TEST_F(MirrorPages, InitShowsThePlanAndTheAircraftPosition) {
    // Worked through for the latitude: 0.4531 of a degree is 27.186 minutes, and 0.186 of a minute
    // is 11.16 seconds.
    simulator->setPosition(47.4531, -122.25);
    draw(airbus::kInitPage);
    // No plan is mirrored yet, so the pair is the amber placeholder. The literals are split after
    // the degree sign because a hex escape would swallow the digits that follow it.
    expectScreen(*look, "INIT",
                 initCells("OOOO/OOOO", kAmber, "",
                           "N47\xB0"
                           "27'11.16",
                           "W122\xB0"
                           "15'0.00",
                           "50", "FL330"));

    mirrorPlan(5, 1);
    textutil::copyText(look->flightNumber, "TVK123");
    look->costIndex = -7;
    // Not a whole hundred on purpose: 35099 has to show as FL350, so the level is cut down, not
    // rounded up.
    look->cruiseAltitude = 35099;
    // Zero latitude reads S, since N is kept for values above zero. Half a degree west gives W0
    // and 30 minutes; minutes are padded to two digits, seconds are not.
    simulator->setPosition(0.0, -0.5);
    draw(airbus::kInitPage);
    expectScreen(*look, "INIT",
                 initCells("WPT00/WPT04", kCyan, "TVK123",
                           "S0\xB0"
                           "00'0.00",
                           "W0\xB0"
                           "30'0.00",
                           "-7", "FL350"));

    // After a direct-to the first entry is the turn point: FROM stays the airport shown before.
    textutil::copyText(look->planWaypoints[0].ident, "T/P");
    // The last entry changes together with the first, which shows that TO follows the plan while
    // FROM holds its old value.
    textutil::copyText(look->planWaypoints[4].ident, "KPDX");
    draw(airbus::kInitPage);
    EXPECT_STREQ(look->dataLines[right(1)].text, "WPT00/KPDX");

    // Without a plan the placeholder; the last pair comes back with a plan.
    look->planActive = false;
    draw(airbus::kInitPage);
    EXPECT_STREQ(look->dataLines[right(1)].text, "OOOO/OOOO");
    EXPECT_EQ(look->dataLines[right(1)].colour, kAmber);
    // The placeholder is drawn only; the stored pair must survive it, or it could not come back
    // with a plan.
    EXPECT_STREQ(look->initFrom, "WPT00");
    EXPECT_STREQ(look->initTo, "KPDX");
}

TEST_F(MirrorPages, InitKeysStoreTheirEntries) {
    struct Case {
        int key;
        const char* entry;
        // Number typed on 5L. Leading digits count and the rest is dropped, so "-5X" gives -5.
        // Text without a number, or one outside 32 bits, leaves 50; 4294967296 would otherwise
        // wrap to 0.
        int32_t cost;
        // Feet after 6L. Entries up to 999 are flight levels and are multiplied by 100, so 999
        // gives 99900, while 1000 is taken as feet. The range check covers the product: -21474836
        // still fits as -2147483600, -21474837 does not.
        int32_t cruise;
        // 5L and 6L empty the scratchpad even when they reject the entry, and without a message.
        // The other keys in the table leave it as typed.
        const char* scratchpadAfter;
        const char* message;
    };
    // Cost index starts at 50, cruise altitude at 33000.
    const Case cases[] = {
        {fmc::k1L, "ABC", 50, 33000, "ABC", "INOP"},
        {fmc::k2L, "", 50, 33000, "", "INOP"},
        {fmc::k4L, "12", 50, 33000, "12", ""},
        {fmc::k5L, "77", 77, 33000, "", ""},
        {fmc::k5L, "-5X", -5, 33000, "", ""},
        {fmc::k5L, "ABC", 50, 33000, "", ""},
        {fmc::k5L, "", 50, 33000, "", ""},
        {fmc::k5L, "4294967296", 50, 33000, "", ""},
        {fmc::k5L, "-2147483649", 50, 33000, "", ""},
        {fmc::k6L, "350", 50, 35000, "", ""},
        {fmc::k6L, "35000", 50, 35000, "", ""},
        {fmc::k6L, "999", 50, 99900, "", ""},
        {fmc::k6L, "1000", 50, 1000, "", ""},
        {fmc::k6L, "-5", 50, -500, "", ""},
        {fmc::k6L, "FL350", 50, 33000, "", ""},
        {fmc::k6L, "-21474837", 50, 33000, "", ""},
        {fmc::k6L, "-21474836", 50, -2147483600, "", ""},
        {fmc::k6L, "2147483648", 50, 33000, "", ""},
        {fmc::k6L, "", 50, 33000, "", ""},
        {fmc::k3R, "350", 50, 33000, "350", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " entry '" << c.entry << "'");
        // Each case needs the starting values back, because a rejected entry is recognised by 50
        // and 33000 being unchanged.
        keyOnFreshLook(airbus::kInitPage, c.entry, c.key);
        EXPECT_EQ(look->costIndex, c.cost);
        EXPECT_EQ(look->cruiseAltitude, c.cruise);
        EXPECT_STREQ(look->scratchpad, c.scratchpadAfter);
        EXPECT_STREQ(look->message, c.message);
        EXPECT_EQ(look->currentPage, airbus::kInitPage);
    }
}

TEST_F(MirrorPages, InitFlightNumberTakesFortyNineCharacters) {
    look->showPage(airbus::kInitPage);
    const std::string full(49, '7');
    // Written straight into the scratchpad, so the length under test does not depend on key
    // handling.
    textutil::copyText(look->scratchpad, full.c_str());
    look->lineSelect(fmc::k3L);
    EXPECT_EQ(look->flightNumber, full);
    EXPECT_STREQ(look->scratchpad, "");
    // The first press emptied the scratchpad, so this one is the empty entry.
    look->lineSelect(fmc::k3L);
    EXPECT_EQ(look->flightNumber, full) << "an empty entry changes nothing";
    draw(airbus::kInitPage);
    EXPECT_EQ(look->dataLines[left(3)].text, full);
}

TEST_F(MirrorPages, FromToEntryStartsTheTwoAirportRequests) {
    struct Case {
        // Slashes only separate: doubled, leading and trailing ones are skipped, and two non-empty
        // parts must remain. A part is cut to 15 characters, as the 17-letter entry shows.
        const char* entry;
        const char* from;  // null: "FORMAT ERROR" and nothing changes
        const char* to;
    };
    const Case cases[] = {
        {"KSEA/KPDX", "KSEA", "KPDX"},   {"KSEA//KPDX", "KSEA", "KPDX"},
        {"/KSEA/KPDX/", "KSEA", "KPDX"}, {"ABCDEFGHIJKLMNOPQ/KPDX", "ABCDEFGHIJKLMNO", "KPDX"},
        {"KSEA", nullptr, nullptr},      {"KSEA/", nullptr, nullptr},
        {"/KPDX", nullptr, nullptr},     {"/", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        look->departureAirport = nav::AirportInfo{};
        // A recognisable old departure marked valid: a format error must leave both untouched,
        // while an accepted entry must replace the name and clear the mark.
        textutil::copyText(look->departureAirport.ident, "OLD1");
        look->departureAirport.valid = 1;
        look->activity = fmc::kIdle;
        look->arrivalPending = false;
        look->dismissMessage();
        look->showPage(airbus::kInitPage);
        textutil::copyText(look->scratchpad, c.entry);
        look->lineSelect(fmc::k1R);
        EXPECT_STREQ(look->scratchpad, c.entry) << "left as typed";
        if (c.from == nullptr) {
            EXPECT_STREQ(look->message, "FORMAT ERROR");
            EXPECT_EQ(look->activity, fmc::kIdle);
            EXPECT_FALSE(look->arrivalPending);
            EXPECT_STREQ(look->departureAirport.ident, "OLD1");
            EXPECT_EQ(look->departureAirport.valid, 1);
        } else {
            EXPECT_STREQ(look->message, "");
            EXPECT_EQ(look->activity, fmc::kFromAirportEntry);
            // The departure is requested first; this flag records that the arrival is still to be
            // asked for.
            EXPECT_TRUE(look->arrivalPending);
            EXPECT_STREQ(look->departureAirport.ident, c.from);
            EXPECT_STREQ(look->arrivalAirport.ident, c.to);
            EXPECT_EQ(look->departureAirport.valid, 0);
            EXPECT_EQ(look->arrivalAirport.valid, 0);
        }
    }
}

// The cruise level typed on INIT stands through the plan syncs after it; a change of the plan's
// own cruising altitude is taken.
TEST_F(StandInPages, TypedCruiseLevelStandsUntilThePlansAltitudeChanges) {
    builtInPlan();
    ASSERT_EQ(look->cruiseAltitude, 16000);  // the built-in plan's
    look->functionKey(fmc::FunctionKey::Init);
    type("350");
    look->lineSelect(fmc::k6L);
    for (int i = 0; i < 10; ++i) {
        tick(0.6);
    }
    EXPECT_EQ(look->cruiseAltitude, 35000);
    EXPECT_STREQ(look->dataLines[left(6)].text, "FL350");

    gps->setCruisingAltitude(7315.2);  // 24000 ft, set in the simulator's planner
    tick(0.6);
    tick();
    EXPECT_EQ(look->cruiseAltitude, 24000);
    EXPECT_STREQ(look->dataLines[left(6)].text, "FL240");
}

// A route made from two airports on INIT is a new plan: its cruising altitude replaces the typed
// level, also when it is the one the old plan had (the new route is built within one tick, so
// no sync sees the plan go).
TEST_F(StandInPages, NewRouteFromInitTakesItsOwnCruiseLevel) {
    const struct {
        double plannerMetres;  // the new plan's cruising altitude; 0 keeps the old plan's
        int32_t feet;
        const char* shown;
    } cases[] = {{0.0, 16000, "FL160"}, {7315.2, 24000, "FL240"}};
    for (const auto& c : cases) {
        start(std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data")));
        builtInPlan();
        look->functionKey(fmc::FunctionKey::Init);
        type("350");
        look->lineSelect(fmc::k6L);
        tick(0.6);
        // The typed level must be in force first. Otherwise the 16000 case would pass without
        // anything having been replaced.
        ASSERT_EQ(look->cruiseAltitude, 35000);
        type("KPDX/KSEA");
        look->lineSelect(fmc::k1R);
        ASSERT_TRUE(tickUntil([&] {
            return gpsIdents() == std::vector<std::string>{"KPDX", "KSEA"};
        }));
        // Set only once the new route is in place, so that the altitude belongs to it and not to
        // the old plan.
        if (c.plannerMetres > 0.0) {
            gps->setCruisingAltitude(c.plannerMetres);
        }
        ASSERT_TRUE(mirrorCaughtUp());
        tick(0.6);
        EXPECT_EQ(look->cruiseAltitude, c.feet) << c.shown;
        EXPECT_STREQ(look->dataLines[left(6)].text, c.shown);
    }
}

TEST_F(StandInPages, FromToMakesANewPlanFromTwoAirports) {
    builtInPlan();
    sim().setModuleVar60(1);  // the position is checked against the new departure
    look->functionKey(fmc::FunctionKey::Init);
    tick();
    EXPECT_STREQ(look->dataLines[right(1)].text, "KSEA/KPDX");
    // A leftover scroll position, to show that making the new plan returns the list to its start.
    look->fplnTop = 3;
    type("KPDX/KSEA");
    look->lineSelect(fmc::k1R);
    ASSERT_TRUE(tickUntil([&] { return gpsIdents() == std::vector<std::string>{"KPDX", "KSEA"}; }));
    // With two entries the active one is the second, the destination of the only leg.
    EXPECT_EQ(gps->activeWaypoint(), 1);
    // The key press itself leaves the entry standing; it is cleared by the time the plan has been
    // made.
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->fplnTop, 0u);
    EXPECT_STREQ(look->message, "CHECK POSITION") << "the aircraft is at KSEA, not at KPDX";
    ASSERT_TRUE(mirrorCaughtUp());
    EXPECT_STREQ(look->dataLines[right(1)].text, "KPDX/KSEA");

    // An airport the database does not hold.
    look->dismissMessage();
    // The departure exists and only the arrival fails, so the lookup gets as far as its second
    // request.
    type("KPDX/KXYZ");
    look->lineSelect(fmc::k1R);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_STREQ(look->message, "ARR NOT FOUND");
    // The plan from before is still there: a failed arrival must not leave it cleared or half
    // replaced.
    EXPECT_EQ(gpsIdents(), (std::vector<std::string>{"KPDX", "KSEA"}));
}

}  // namespace
}  // namespace airbustest
