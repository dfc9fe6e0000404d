// Waypoint page: a middle entry (kind, frequency of that very station, position), the DEPARTURE
// and ARRIVAL runway lists and the runway choice with its ILS and named variables, <RETURN.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "nav/runway_vars.h"
#include "tests/airbus/airbus_fixture.h"

namespace airbustest {
namespace {

// One runway end. An empty aid name with a frequency of 0 means no landing aid.
struct RunwayRow {
    const char* designation;
    double length;
    double heading;
    const char* aid;
    double aidFrequency;
};

// Seven runway ends; ILS on the first and the sixth.
const RunwayRow kRunways[] = {
    {"01L", 3000.0, 263.7, "ILS", 110.30}, {"19R", 3000.0, 83.7, "", 0.0},
    {"01C", 2500.0, 10.0, "", 0.0},        {"19C", 2500.0, 190.0, "", 0.0},
    {"10L", 1800.0, 98.6, "", 0.0},        {"28R", 1800.0, 278.6, "ILS", 111.15},
    {"36", 800.0, -10.4, "", 0.0},
};

// Fills an airport with the first count rows of kRunways, so count may not exceed the seven rows
// there.
void fillAirport(nav::AirportInfo& airport, const char* ident, int count) {
    // Clears runways left by an earlier, longer fill.
    airport = nav::AirportInfo{};
    textutil::copyText(airport.ident, ident);
    for (int j = 0; j < count; ++j) {
        nav::RunwayInfo& r = airport.runways[j];
        textutil::copyText(r.designation, kRunways[j].designation);
        textutil::copyText(r.aidName, kRunways[j].aid);
        r.length = kRunways[j].length;
        r.heading = kRunways[j].heading;
        r.aidFrequency = kRunways[j].aidFrequency;
        // The latitude grows by 0.01 for each row, so a value identifies its runway: 45.52 is row
        // 2, 01C.
        r.latitude = 45.5 + j * 0.01;
        r.longitude = -122.6;
    }
    airport.runwayCount = count;
    // Marks the airport as known; a cleared AirportInfo gets no runway rows.
    airport.valid = 1;
}

// The simulator variables hold numbers only, so the designation travels packed in a double.
// Unpacking needs room for three characters and the terminator.
std::string designationOf(double value) {
    char out[4];
    nav::unpackDesignation(value, out);
    return out;
}

TEST_F(MirrorPages, MiddleEntryShowsItsKindAndPosition) {
    // Five entries, WPT00 to WPT04: the first is the departure, the last the arrival, and 1 to 3
    // are middle entries.
    mirrorPlan(5, 1);
    look->openWaypointPage(2);
    ASSERT_EQ(look->currentPage, airbus::kWaypointPage);
    look->renderPage();
    // Row 1 is expected blank but coloured, as an entry without a frequency leaves it. The
    // coordinate literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows, and the minutes begin with digits.
    const std::vector<Cell> position = {
        label(left(1), "", kWhite),
        data(left(1), "", kCyan),
        label(left(4), "LAT"),
        data(left(4),
             "N47\xB0"
             "30'0.00",
             kCyan),
        label(right(4), "LON"),
        data(right(4),
             "W123\xB0"
             "00'0.00",
             kCyan),
        data(left(6), "<RETURN", kWhite),
    };
    expectScreen(*look, "INT WPT02", position);
    EXPECT_FALSE(look->moreBelow());
    EXPECT_FALSE(look->moreAbove());
    // A middle entry has no list, so the scroll key must not move listTop.
    look->upKey();
    EXPECT_EQ(look->listTop, 0);
}

TEST_F(MirrorPages, MiddleEntryFrequencyOnlyFromTheDetailsOfThatStation) {
    mirrorPlan(5, 1);
    // A reference into the plan, so each case rewrites entry 2 in place.
    nav::PlanWaypoint& entry = look->planWaypoints[2];
    struct Case {
        const char* entryIcao;
        const char* entryIdent;
        const char* detailsIcao;
        uint8_t found;
        double frequency;
        const char* shown;  // "" for no FREQ line
    };
    // The frequency shows only if details were found and their key names the same station as the
    // entry. The refused cases each break that: another station, nothing found, another kind
    // letter, an entry that is an intersection, and SEAT, of which SEA is merely the beginning.
    // Three decimals are used for an NDB too, so 362.0 shows as 362.000.
    const Case cases[] = {
        {"VK1    SEA", "SEA", "VK1    SEA", 1, 116.8, "116.800"},
        // The details as the data page callback leaves them: cut after the identifier.
        {"NK1    BF", "BF", "NK1    BF", 1, 362.0, "362.000"},
        {"VK1    SEA", "SEA", "VK1    OLM", 1, 113.4, ""},
        {"VK1    SEA", "SEA", "VK1    SEA", 0, 116.8, ""},
        {"VK1    MIX", "MIX", "NK1    MIX", 1, 400.0, ""},
        {"WK1    SEA", "SEA", "VK1    SEA", 1, 116.8, ""},
        {"VK1    SEAT", "SEAT", "VK1    SEA", 1, 116.8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entryIcao << " / " << c.detailsIcao);
        textutil::copyText(entry.icao, c.entryIcao);
        textutil::copyText(entry.ident, c.entryIdent);
        textutil::copyText(look->navaidDetails.icao, c.detailsIcao);
        look->navaidDetails.found = c.found;
        look->navaidDetails.frequency = c.frequency;
        look->waypointPageIndex = 2;
        draw(airbus::kWaypointPage);
        // Label and value must go together: without a frequency the FREQ label is blank as well,
        // not left from the case before.
        EXPECT_STREQ(look->labelLines[left(1)].text, c.shown[0] != '\0' ? "FREQ" : "");
        EXPECT_STREQ(look->dataLines[left(1)].text, c.shown);
        EXPECT_EQ(look->dataLines[left(1)].colour, kCyan);
    }
}

TEST_F(MirrorPages, MiddleEntryOfAnotherKindKeepsTheTitleShownBefore) {
    mirrorPlan(5, 1);
    // Type 1 gives the page no title of its own, so the one on the screen stays.
    look->planWaypoints[3].type = 1;
    // Drawn first to put a known title, F-PLN, on the screen.
    draw(airbus::kFlightPlanPage);
    look->openWaypointPage(3);
    look->renderPage();
    EXPECT_STREQ(look->title, "F-PLN");
    // Type 5 does have a title, with the prefix WPT.
    look->planWaypoints[1].type = 5;
    look->openWaypointPage(1);
    look->renderPage();
    EXPECT_STREQ(look->title, "WPT WPT01");
}

TEST_F(MirrorPages, DepartureAndArrivalListTheirAirportsRunways) {
    mirrorPlan(5, 1);
    fillAirport(look->departureAirport, "WPT00", 7);
    fillAirport(look->arrivalAirport, "WPT04", 7);
    look->openWaypointPage(0);
    look->renderPage();
    // Five of the seven runways fit. Each length is on the label line below its runway, so the
    // fifth shares row 6 with <RETURN. The feet agree with 3.2808 to the metre, rounded: 3000 m is
    // 9842.4 and shows 9842, whereas a factor of 3.28084 would give 9843.
    expectScreen(*look, "WPT00 DEPARTURE",
                 {data(left(1), "<RW01L", kCyan), data(right(1), "ILS 110.300", kCyan),
                  label(left(2), "  3000m (9842ft)", kCyan), data(left(2), "<RW19R", kCyan),
                  data(right(2), "", kCyan), label(left(3), "  3000m (9842ft)", kCyan),
                  data(left(3), "<RW01C", kCyan), data(right(3), "", kCyan),
                  label(left(4), "  2500m (8202ft)", kCyan), data(left(4), "<RW19C", kCyan),
                  data(right(4), "", kCyan), label(left(5), "  2500m (8202ft)", kCyan),
                  data(left(5), "<RW10L", kCyan), data(right(5), "", kCyan),
                  label(left(6), "  1800m (5905ft)", kCyan), data(left(6), "<RETURN", kWhite)});

    // The arrival, scrolled to its end.
    look->openWaypointPage(4);
    // Five presses are more than the list allows; the top must stop at 7 - 5 = 2, which puts the
    // last runway on row 5.
    for (int i = 0; i < 5; ++i) {
        look->upKey();
    }
    EXPECT_EQ(look->listTop, 2);
    EXPECT_FALSE(look->moreBelow());
    EXPECT_TRUE(look->moreAbove());
    look->renderPage();
    expectScreen(*look, "WPT04 ARRIVAL",
                 {data(left(1), "<RW01C", kCyan), data(right(1), "", kCyan),
                  label(left(2), "  2500m (8202ft)", kCyan), data(left(2), "<RW19C", kCyan),
                  data(right(2), "", kCyan), label(left(3), "  2500m (8202ft)", kCyan),
                  data(left(3), "<RW10L", kCyan), data(right(3), "", kCyan),
                  label(left(4), "  1800m (5905ft)", kCyan), data(left(4), "<RW28R", kCyan),
                  data(right(4), "ILS 111.150", kCyan), label(left(5), "  1800m (5905ft)", kCyan),
                  data(left(5), "<RW36", kCyan), data(right(5), "", kCyan),
                  label(left(6), "  800m (2625ft)", kCyan), data(left(6), "<RETURN", kWhite)});

    // Two runways: the rows below them keep the clear colours.
    fillAirport(look->arrivalAirport, "WPT04", 2);
    // The old top of 2 would lie past both runways of the shorter list.
    look->listTop = 0;
    look->renderPage();
    EXPECT_EQ(look->dataLines[left(3)].colour, kGreen);
    EXPECT_EQ(look->labelLines[left(4)].colour, kWhite);

    // An airport not known yet: title and <RETURN only.
    look->arrivalAirport = nav::AirportInfo{};
    look->renderPage();
    expectScreen(*look, "WPT04 ARRIVAL", {data(left(6), "<RETURN", kWhite)});
}

TEST_F(MirrorPages, RunwayChoiceOfTheDeparture) {
    mirrorPlan(5, 1);
    fillAirport(look->departureAirport, "WPT00", 7);
    // Values that belong to none of the runways, so a departure that wrote to the ILS would be
    // noticed.
    look->ilsFrequency = 109.5f;
    look->ilsCourse = 12;
    // Both keys of a row choose its runway.
    for (int key : {fmc::k2L, fmc::k2R}) {
        SCOPED_TRACE(key);
        // Both results of the previous pass are wiped, so the second key has to produce them again
        // itself.
        look->departureRunway[0] = '\0';
        simulator->setNamedVariable("TAVISK_DEP_RWY_DESIGNATION", 0.0);
        // Opening the page also has to put the list back to its top: the second pass scrolls once
        // from there and must reach the same runway.
        look->openWaypointPage(0);
        look->upKey();  // list from runway 1
        // With the top at 1, the second row is runway 1 + 1 = 2, which is 01C with heading 10.0.
        look->lineSelect(key);
        EXPECT_STREQ(look->departureRunway, "01C");
        EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
        EXPECT_EQ(designationOf(simulator.named("TAVISK_DEP_RWY_DESIGNATION")), "01C");
        EXPECT_DOUBLE_EQ(simulator.named("TAVISK_DEP_RWY_ORIENTATION"), 10.0);
        EXPECT_DOUBLE_EQ(simulator.named("TAVISK_DEP_RWY_LATITUDE"), 45.52);
        EXPECT_FLOAT_EQ(look->ilsFrequency, 109.5f) << "a departure leaves the ILS alone";
        EXPECT_EQ(look->ilsCourse, 12);
    }
    draw(airbus::kFlightPlanPage);
    // The F-PLN line joins the identifier and the runway without a space: WPT00 and 01C.
    EXPECT_STREQ(look->dataLines[left(1)].text, "WPT0001C");
}

TEST_F(MirrorPages, RunwayChoiceOfTheArrivalSetsTheIls) {
    mirrorPlan(5, 3);
    struct Case {
        int key;
        const char* runway;
        float frequency;
        int32_t course;
    };
    // The course is the heading with its decimals cut, so 263.7 gives 263 and 83.7 gives 83. A
    // runway without an aid sets the frequency to 0, which for 19R also removes the 110.30 left by
    // the case before.
    const Case cases[] = {
        {fmc::k1L, "01L", 110.30f, 263},
        {fmc::k1R, "01L", 110.30f, 263},
        {fmc::k2L, "19R", 0.0f, 83},
        // Heading -10.4 (a runway near north with an easterly variation): truncated to -10, the
        // course 350.
        {fmc::k5R, "36", 0.0f, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runway);
        fillAirport(look->arrivalAirport, "WPT04", 7);
        look->openWaypointPage(4);
        // Runway 36 is the last of seven. Two presses bring the top to 2, and row 5 is then 2 + 4
        // = 6.
        if (std::strcmp(c.runway, "36") == 0) {
            look->upKey();
            look->upKey();
        }
        look->lineSelect(c.key);
        EXPECT_STREQ(look->arrivalRunway, c.runway);
        EXPECT_FLOAT_EQ(look->ilsFrequency, c.frequency);
        EXPECT_EQ(look->ilsCourse, c.course);
        EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
        EXPECT_EQ(designationOf(simulator.named("TAVISK_ARR_RWY_DESIGNATION")), c.runway);
    }
    EXPECT_DOUBLE_EQ(simulator.named("TAVISK_ARR_RWY_ORIENTATION"), -10.4)
        << "the variable carries the runway's own heading";
    draw(airbus::kFlightPlanPage);
    // WPT04 followed by the runway 36 of the last case.
    EXPECT_STREQ(look->dataLines[left(6)].text, "WPT0436");
    // A landing aid whose value is no frequency gives no ILS rather than an overflowing float.
    look->arrivalAirport.runways[0].aidFrequency = 1.0e300;
    look->openWaypointPage(4);
    look->lineSelect(fmc::k1L);
    EXPECT_STREQ(look->arrivalRunway, "01L");
    EXPECT_EQ(look->ilsFrequency, 0.0f);
}

TEST_F(MirrorPages, WaypointPageKeysThatDoNothing) {
    mirrorPlan(5, 1);
    // Two runways each, so keys from row 3 down have no runway beside them.
    fillAirport(look->arrivalAirport, "WPT04", 2);
    fillAirport(look->departureAirport, "WPT00", 2);
    struct Case {
        int32_t index;
        int key;
    };
    // Beside an empty row, the sixth right key, and every runway key of a middle entry.
    const Case cases[] = {{4, fmc::k3L}, {4, fmc::k5R}, {0, fmc::k4R}, {0, fmc::k6R},
                          {2, fmc::k1L}, {2, fmc::k1R}, {3, fmc::k5L}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry " << c.index << " key " << c.key);
        // Opened anew for each case, so every key starts from the waypoint page with its list at
        // the top.
        look->openWaypointPage(c.index);
        look->activity = fmc::kIdle;
        look->lineSelect(c.key);
        EXPECT_EQ(look->currentPage, airbus::kWaypointPage);
        EXPECT_STREQ(look->arrivalRunway, "");
        EXPECT_STREQ(look->departureRunway, "");
        // -1 is the course when nothing is set; an arrival runway taken by mistake would have
        // replaced it.
        EXPECT_EQ(look->ilsCourse, -1);
    }
}

TEST_F(MirrorPages, ReturnGoesBackWhereTheLookupStarted) {
    mirrorPlan(5, 1);
    struct Case {
        int32_t purpose;
        int32_t page;
    };
    // The page depends on the search purpose. Only the two DATA searches lead back to the index; a
    // VOR 1 search goes to F-PLN here, although the MULTIPLES page returns from it to RADIO NAV.
    const Case cases[] = {{fmc::FMC::kVorDataSearch, airbus::kDataIndexPage},
                          {fmc::FMC::kNdbDataSearch, airbus::kDataIndexPage},
                          {fmc::FMC::kInsertSearch, airbus::kFlightPlanPage},
                          {0, airbus::kFlightPlanPage},
                          {fmc::FMC::kVor1Search, airbus::kFlightPlanPage}};
    // The departure, a middle entry and the arrival: <RETURN must act alike on all three. The
    // airports are not filled, so it must also work without a runway list.
    for (int32_t index : {0, 2, 4}) {
        for (const Case& c : cases) {
            look->openWaypointPage(index);
            look->searchPurpose = c.purpose;
            look->lineSelect(fmc::k6L);
            EXPECT_EQ(look->currentPage, c.page) << "entry " << index << " purpose " << c.purpose;
        }
    }
}

TEST_F(StandInPages, ArrivalRunwayShowsOnTheFlightPlanAndInTheNamedVariables) {
    builtInPlan();
    show(airbus::kFlightPlanPage);
    // On the F-PLN page this key opens the destination. The same keys mean runways once the
    // waypoint page is up, so the order of presses and pages matters throughout this test.
    look->lineSelect(fmc::k6L);
    tick();
    EXPECT_STREQ(look->title, "KPDX ARRIVAL");
    EXPECT_STREQ(look->dataLines[left(2)].text, "<RW28R");
    EXPECT_STREQ(look->dataLines[right(2)].text, "ILS 110.900");
    // 2438 m times 3.2808 is 7998.6, shown as 7999.
    EXPECT_STREQ(look->labelLines[left(3)].text, "  2438m (7999ft)");
    look->lineSelect(fmc::k2R);
    // The course is 278.6 with the decimals cut, while the orientation variable checked below
    // keeps 278.6.
    EXPECT_EQ(look->ilsCourse, 278);
    EXPECT_FLOAT_EQ(look->ilsFrequency, 110.9f);
    // The choice changes the page at once, but title and lines follow only with the next drawing.
    tick();
    EXPECT_STREQ(look->title, "F-PLN");
    EXPECT_STREQ(look->dataLines[left(6)].text, "KPDX28R");
    EXPECT_EQ(designationOf(named("TAVISK_ARR_RWY_DESIGNATION")), "28R");
    EXPECT_NEAR(named("TAVISK_ARR_RWY_ORIENTATION"), 278.6, 1e-9);
    EXPECT_NEAR(named("TAVISK_ARR_RWY_LATITIDE"), 45.5939, 1e-9);

    // The departure, on its first row, and <RETURN from a middle entry.
    look->lineSelect(fmc::k1L);
    tick();
    EXPECT_STREQ(look->title, "KSEA DEPARTURE");
    look->lineSelect(fmc::k3L);  // 16C
    tick();
    EXPECT_STREQ(look->dataLines[left(1)].text, "KSEA16C");
    EXPECT_EQ(designationOf(named("TAVISK_DEP_RWY_DESIGNATION")), "16C");
    // Back on the F-PLN page after the runway choice, so this key opens a plan entry and not a
    // fourth runway.
    look->lineSelect(fmc::k4L);  // MALAY, an intersection
    tick();
    EXPECT_STREQ(look->title, "INT MALAY");
    EXPECT_STREQ(look->dataLines[left(4)].text,
                 "N46\xB0"
                 "21'0.00");
    // No search was started in this test, so <RETURN leads to F-PLN.
    look->lineSelect(fmc::k6L);
    EXPECT_EQ(look->currentPage, airbus::kFlightPlanPage);
}

}  // namespace
}  // namespace airbustest
