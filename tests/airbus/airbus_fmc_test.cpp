// The Airbus look's framework: construction, the MENU start page, page dispatch, CLR, scrolling
// and its indicators, the DIR and AIRPORT keys and the colours of the shared pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "airbus/airbus_fmc.h"
#include "serverlink/page_message.h"
#include "serverlink/socket_manager.h"
#include "tests/airbus/airbus_fixture.h"
#include "tests/support/page_field.h"

namespace {

using airbus::AirbusFMC;

using AirbusLook = airbustest::MirrorPages;

// SetUp has built the look but update() has not run, so these are the constructor's own values,
// with nothing drawn.
TEST_F(AirbusLook, StartsEmptyOnTheMenuPage) {
    EXPECT_EQ(look->lineCount, 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(look->getDataLine(i).text, "") << i;
        EXPECT_STREQ(look->getLabelLine(i).text, "") << i;
        EXPECT_EQ(look->getDataLineColour(i), airbus::kGreen) << i;
        EXPECT_EQ(look->getLabelLineColour(i), airbus::kWhite) << i;
        // Display colours are stored apart from the lines' own colours and are not derived again
        // at each read, so both sets are checked.
        EXPECT_EQ(look->getDataLineDisplayColour(i), 0x000AFF0Au) << i;
        EXPECT_EQ(look->getLabelLineDisplayColour(i), airbus::kWhite) << i;
    }
    EXPECT_STREQ(look->getTitle(), "");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_STREQ(look->getMessage(), "");
    EXPECT_EQ(look->getExtraDisplayColour1(), airbus::kWhite);
    EXPECT_EQ(look->getExtraDisplayColour3(), airbus::kWhite);
    EXPECT_STREQ(look->entrySeparator, "/");
    EXPECT_STREQ(look->turnPointName, "T/P");
    EXPECT_EQ(look->currentPage, airbus::kMenuPage);
    // previousPage starts on another page than currentPage, so the first update() counts as a page
    // change and works out the display colours.
    EXPECT_EQ(look->previousPage, airbus::kInitPage);
    EXPECT_FALSE(look->highlightFirstLine());
    EXPECT_FALSE(look->isDeleteMode());
    // No update has run yet, so construction alone must have written this variable.
    EXPECT_EQ(simulator.named("TAVISK_PRESENCE"), 3735928559.0);
}

// One update() draws the start page, fills in the menu's prompt as the message and leaves
// previousPage equal to currentPage, so that a second update on the same page is no longer a page
// change.
TEST_F(AirbusLook, FirstUpdateDrawsTheMenuAndRecomputesItsColours) {
    look->update();
    EXPECT_STREQ(look->getTitle(), "MENU");
    EXPECT_STREQ(look->getMessage(), "SELECT DESIRED SYSTEM");
    EXPECT_STREQ(look->getDataLine(0).text, "<FMC");
    EXPECT_STREQ(look->getDataLine(1).text, "<ACARS");
    EXPECT_STREQ(look->getDataLine(2).text, "<AIDS");
    EXPECT_EQ(look->getDataLineColour(0), airbus::kGreen);
    EXPECT_EQ(look->getDataLineColour(1), airbus::kWhite);
    EXPECT_EQ(look->getDataLineColour(2), airbus::kWhite);
    // The page changed (9 -> 8), so the display colours follow the page's colours.
    EXPECT_EQ(look->getDataLineDisplayColour(1), airbus::kWhite);
    EXPECT_EQ(look->previousPage, airbus::kMenuPage);
}

// update() compares currentPage with previousPage and derives display colours from line colours
// and brightness only when they differ. A direct write to brightness therefore stays unseen until
// the page changes.
TEST_F(AirbusLook, DisplayColoursAreRecomputedOnlyWhenThePageChanges) {
    look->update();
    look->brightness = 0.5f;  // not through adjustBrightness: nothing recomputes yet
    look->update();
    EXPECT_EQ(look->getDataLineDisplayColour(1), airbus::kWhite) << "same page";
    look->currentPage = airbus::kInitPage;
    look->update();
    // A white channel at half brightness is 255 x 0.5 = 127.5, cut down to 127, which is 0x7F.
    EXPECT_EQ(look->getLabelLineDisplayColour(0), 0x007F7F7Fu) << "page change";
}

// The key only switches the page; the prompt goes at the first update() that finds the menu left.
// The next update sees no page change, so a message set in between must survive it.
TEST_F(AirbusLook, LeavingTheMenuClearsItsMessageOnce) {
    look->update();
    look->lineSelect(0);  // 1L
    EXPECT_EQ(look->currentPage, airbus::kInitPage);
    EXPECT_STREQ(look->getMessage(), "SELECT DESIRED SYSTEM") << "cleared by the next drawing";
    look->update();
    EXPECT_STREQ(look->getMessage(), "");
    look->setMessage("NOT IN DATABASE");
    look->update();
    EXPECT_STREQ(look->getMessage(), "NOT IN DATABASE") << "a later message stays";
}

// The menu puts up its prompt only when no other message is showing, so an earlier message is not
// overwritten.
TEST_F(AirbusLook, MenuKeepsAnotherMessageAndReactsOnlyToFirstLeftKey) {
    look->setMessage("NOT FOUND");
    look->update();
    EXPECT_STREQ(look->getMessage(), "NOT FOUND");
    // Keys run from 0 to 11, so -1 and 12 lie just outside the range and must be ignored like the
    // unused keys.
    for (int key : {1, 2, 3, 4, 5, 6, 11, -1, 12}) {
        look->lineSelect(key);
        EXPECT_EQ(look->currentPage, airbus::kMenuPage) << key;
    }
    // A function key leaving the menu clears the message too.
    look->currentPage = airbus::kDataIndexPage;
    // The text cleared here is not the menu's own prompt: leaving the page decides, whatever the
    // message says.
    look->update();
    EXPECT_STREQ(look->getMessage(), "");
}

// Key 0 is 1L, so key 5 is 6L, the return key. The page is set again before each key because key 5
// moves off it.
TEST_F(AirbusLook, ReturnKeyOfTheLookupPagesLeadsToTheDataIndex) {
    for (int page : {airbus::kNavaidPage, airbus::kRunwaysPage, airbus::kComsPage}) {
        for (int key = 0; key < 12; ++key) {
            look->currentPage = page;
            look->lineSelect(key);
            EXPECT_EQ(look->currentPage, key == 5 ? airbus::kDataIndexPage : page)
                << "page " << page << " key " << key;
        }
    }
}

TEST_F(AirbusLook, BlankAndUnknownPagesShowAnEmptyScreen) {
    // Drawing the menu first puts text on the screen, so the empty lines expected below show that
    // it was really cleared.
    look->update();
    // The loop deduces one element type for the braced list, so the page constant is converted to
    // int to match the plain numbers.
    for (int page : {int{airbus::kBlankPage}, 13, 99, -1}) {
        look->currentPage = page;
        look->update();
        EXPECT_STREQ(look->getTitle(), "") << page;
        for (int i = 0; i < 12; ++i) {
            EXPECT_STREQ(look->getDataLine(i).text, "") << page;
        }
        // No line key may lead away from a page without content, whatever its number.
        for (int key = 0; key < 12; ++key) {
            look->lineSelect(key);
        }
        EXPECT_EQ(look->currentPage, page);
    }
}

// Each press of CLR does one thing, in a fixed order: it removes a message, else the last
// character, else it switches delete mode.
TEST_F(AirbusLook, ClearRemovesTheMessageThenCharactersThenTogglesDelete) {
    look->setMessage("FORMAT ERROR");
    // Typing must leave the message up. If it were gone already, the first CLR would take the B
    // and leave "A" instead of "AB".
    look->typeCharacter('A');
    look->typeCharacter('B');
    look->clearKey();
    EXPECT_STREQ(look->getMessage(), "");
    EXPECT_STREQ(look->getScratchpad(), "AB");
    look->clearKey();
    EXPECT_STREQ(look->getScratchpad(), "A");
    look->clearKey();
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->isDeleteMode());
    look->clearKey();
    EXPECT_TRUE(look->isDeleteMode());
    look->clearKey();
    EXPECT_FALSE(look->isDeleteMode());
}

// Scrolling: each case sets a page and its list up; the test walks UP to the end and DOWN back.
struct ScrollCase {
    const char* name;
    // Runs on a newly built look, so it sets just the fields its page's list depends on.
    std::function<void(AirbusFMC&)> setup;
    // Reads the first-row value of the list under test, since the pages do not share one: F-PLN
    // has fplnTop, MULTIPLES multiplesTop and the others listTop.
    std::function<uint32_t(const AirbusFMC&)> top;
    uint32_t first;   // first-row value after setup
    uint32_t last;    // highest value UP reaches
    uint32_t lowest;  // lowest value DOWN reaches
};

// listTop is signed; the cast lets it share one function type and comparison with the unsigned
// fplnTop.
uint32_t listTopOf(const AirbusFMC& f) {
    return static_cast<uint32_t>(f.listTop);
}
uint32_t fplnTopOf(const AirbusFMC& f) {
    return f.fplnTop;
}

// The F-PLN page over a plan of count waypoints, its list from top, the waypoint just passed at
// planTop.
std::function<void(AirbusFMC&)> flightPlan(bool active, uint32_t count, uint32_t top,
                                           int32_t planTop) {
    // Captured by value, because the returned function is stored in the case table and runs long
    // after these parameters are gone.
    return [=](AirbusFMC& f) {
        f.currentPage = airbus::kFlightPlanPage;
        f.planActive = active;
        f.planCount = count;
        f.fplnTop = top;
        f.planTop = planTop;
    };
}

// The waypoint page of entry index of a 4-waypoint plan, with the two airports' runway counts.
std::function<void(AirbusFMC&)> waypointPage(int32_t index, int32_t departureRunways,
                                             int32_t arrivalRunways) {
    return [=](AirbusFMC& f) {
        f.currentPage = airbus::kWaypointPage;
        f.planCount = 4;
        // In a plan of 4, index 0 is the departure airport and index 3 the arrival airport. The
        // entries between them have no runway list to scroll.
        f.waypointPageIndex = index;
        f.departureAirport.runwayCount = departureRunways;
        f.arrivalAirport.runwayCount = arrivalRunways;
    };
}

// The expected limits follow from the rows shown. F-PLN shows 6, so 8 waypoints end at 8 - 6 = 2
// and 10 at 4, while planTop is the lower limit. The other lists show 5: 12 runways end at 7, 6
// frequencies at 1, 7 candidates at 2. Where first, last and lowest agree, neither key may move
// the list.
std::vector<ScrollCase> scrollCases() {
    return {
        {"F-PLN of 8 from 1", flightPlan(true, 8, 1, 0), fplnTopOf, 1, 2, 0},
        {"F-PLN stops at the waypoint just passed", flightPlan(true, 10, 3, 2), fplnTopOf, 3, 4, 2},
        {"F-PLN without an active plan", flightPlan(false, 10, 3, 0), fplnTopOf, 3, 3, 3},
        {"RUNWAYS of 12 ends",
         [](AirbusFMC& f) {
             f.currentPage = airbus::kRunwaysPage;
             f.workingAirport.runwayCount = 12;
         },
         listTopOf, 0, 7, 0},
        {"RUNWAYS of exactly 5",
         [](AirbusFMC& f) {
             f.currentPage = airbus::kRunwaysPage;
             f.workingAirport.runwayCount = 5;
         },
         listTopOf, 0, 0, 0},
        {"COMS of 6",
         [](AirbusFMC& f) {
             f.currentPage = airbus::kComsPage;
             f.workingAirport.frequencyCount = 6;
             // A decoy: if COMS used the runway count by mistake, UP would run far beyond row 1.
             // The waypoint page cases set the other airport's count to 20 for the same reason.
             f.workingAirport.runwayCount = 40;
         },
         listTopOf, 0, 1, 0},
        {"MULTIPLES of 7",
         [](AirbusFMC& f) {
             f.currentPage = airbus::kMultiplesPage;
             f.candidateCount = 7;
         },
         [](const AirbusFMC& f) { return static_cast<uint32_t>(f.multiplesTop); }, 0, 2, 0},
        {"DEPARTURE of 8 runways", waypointPage(0, 8, 20), listTopOf, 0, 3, 0},
        {"ARRIVAL of 9 runways", waypointPage(3, 20, 9), listTopOf, 0, 4, 0},
        {"waypoint page of an en-route entry", waypointPage(2, 20, 20), listTopOf, 0, 0, 0},
    };
}

// UP raises the first-row value towards the end of the list and DOWN lowers it, so moreBelow()
// goes false at the UP limit and moreAbove() at the DOWN limit.
TEST_F(AirbusLook, UpAndDownFollowTheListOfEachPage) {
    for (const ScrollCase& c : scrollCases()) {
        SCOPED_TRACE(c.name);
        look = std::make_unique<AirbusFMC>();
        c.setup(*look);
        ASSERT_EQ(c.top(*look), c.first);

        // 30 presses exceed the longest distance in the table, 7 rows, so the surplus presses also
        // check that the list stays at its limit.
        for (int i = 0; i < 30; ++i) {
            look->upKey();
        }
        EXPECT_EQ(c.top(*look), c.last);
        EXPECT_FALSE(look->moreBelow());
        // At the far end there is something above only if the list could move at all; a list that
        // fits its page shows neither indicator.
        EXPECT_EQ(look->moreAbove(), c.last > c.lowest);

        for (int i = 0; i < 30; ++i) {
            look->downKey();
        }
        EXPECT_EQ(c.top(*look), c.lowest);
        EXPECT_FALSE(look->moreAbove());
        EXPECT_EQ(look->moreBelow(), c.last > c.lowest);
    }
}

TEST_F(AirbusLook, FlightPlanIndicatorsStepByStep) {
    look->currentPage = airbus::kFlightPlanPage;
    look->planActive = true;
    look->planCount = 8;
    look->fplnTop = 1;
    EXPECT_TRUE(look->moreBelow());  // 1 + 6 < 8
    EXPECT_TRUE(look->moreAbove());  // 1 > 0
    look->upKey();
    EXPECT_EQ(look->fplnTop, 2u);
    EXPECT_FALSE(look->moreBelow()) << "2 + 6 is not below 8";
    // 2 + 6 = 8 already reaches the last waypoint, so another press must not open an empty row.
    look->upKey();
    EXPECT_EQ(look->fplnTop, 2u);
}

std::string message(AirbusFMC& f) {
    char buffer[serverlink::kPageBufferSize];
    serverlink::buildAirbusPage(f, buffer, sizeof buffer);
    // The conversion to std::string copies the text up to its terminator, so nothing refers to the
    // local buffer after the return.
    return buffer;
}
// The U and D fields of a message, joined by ':'.
std::string scrollMarks(const std::string& m) {
    // The U mark goes with moreBelow() and the D mark with moreAbove(). "U:" is a list at its
    // start, ":D" one at its end and ":" a page with nothing to scroll.
    return testsupport::field(m, 3) + ":" + testsupport::field(m, 4);
}

// The U and D fields of a page message are those of the lines it carries: a key that scrolls
// or changes the page is sent at once with the lines already drawn, and the new marks come with
// the new lines at the next drawing.
TEST_F(AirbusLook, ScrollMarksTravelWithTheLinesTheyBelongTo) {
    struct Case {
        const char* name;
        // Captures the fixture and not the look, so it fills whichever look is current when it is
        // called.
        std::function<void()> setUp;
        int32_t page;
        fmc::FunctionKey key;
        const char* before;  // "U:D" fields drawn
        const char* after;   // drawn at the next update
    };
    // With 8 waypoints and 6 rows, first row 0 gives "U:", row 2 gives ":D" and row 1 gives both
    // marks. UP from 0 and DOWN from 2 therefore both end at "U:D". DIR leads to a page without a
    // list, so both marks go.
    const Case cases[] = {
        {"F-PLN UP", [this] { mirrorPlan(8, 1); }, airbus::kFlightPlanPage, fmc::FunctionKey::Up,
         "U:", "U:D"},
        {"F-PLN DOWN",
         [this] {
             mirrorPlan(8, 1);
             look->fplnTop = 2;
         },
         airbus::kFlightPlanPage, fmc::FunctionKey::Down, ":D", "U:D"},
        {"RUNWAYS UP",
         [this] {
             look->workingAirport.runwayCount = 12;
             // Each runway gets its own designation, so that scrolling by one row changes the text
             // and the last check can tell old lines from new.
             for (int i = 0; i < 12; ++i) {
                 std::snprintf(look->workingAirport.runways[i].designation,
                               sizeof look->workingAirport.runways[i].designation, "%02d", i + 1);
             }
         },
         airbus::kRunwaysPage, fmc::FunctionKey::Up, "U:", "U:D"},
        {"F-PLN to DIR", [this] { mirrorPlan(8, 1); }, airbus::kFlightPlanPage,
         fmc::FunctionKey::Direct, "U:", ":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before setUp, which writes into the look; the other way round its data would
        // be thrown away.
        look = std::make_unique<AirbusFMC>();
        c.setUp();
        draw(c.page);
        std::string drawn = message(*look);
        ASSERT_EQ(scrollMarks(drawn), c.before) << drawn;

        look->functionKey(c.key);
        // The whole message is compared: after the key, fplnTop, listTop or the page has already
        // changed, and neither marks nor lines may show it yet.
        EXPECT_EQ(message(*look), drawn) << "the key's message carries the lines drawn before it";

        look->renderPage();
        std::string next = message(*look);
        EXPECT_EQ(scrollMarks(next), c.after) << next;
        // Compared from the first ":#" on, because the changed marks alone would make the whole
        // messages differ. Both messages must contain ":#": without it find() returns npos and
        // substr() throws.
        EXPECT_NE(next.substr(next.find(":#")), drawn.substr(drawn.find(":#")))
            << "new lines with the new marks";
    }
}

// The values would let any of the lists scroll both ways, for example 4 + 6 < 20 with planTop 0,
// so it is the page alone that must stop the keys.
TEST_F(AirbusLook, ScrollKeysDoNothingOnPagesWithoutAList) {
    for (int page : {airbus::kDirectToPage, airbus::kInitPage, airbus::kRadioNavPage,
                     airbus::kMenuPage, airbus::kDataIndexPage, airbus::kAirportPage}) {
        look->currentPage = page;
        look->planActive = true;
        look->planCount = 20;
        look->fplnTop = 4;
        look->planTop = 0;
        look->listTop = 2;
        look->multiplesTop = 2;
        look->candidateCount = 20;
        look->workingAirport.runwayCount = 20;
        look->workingAirport.frequencyCount = 20;
        EXPECT_FALSE(look->moreBelow()) << page;
        EXPECT_FALSE(look->moreAbove()) << page;
        look->upKey();
        look->downKey();
        // The second DOWN matters: one UP and one DOWN would cancel out and hide a list that
        // moves. With two, a moving F-PLN list would end at 3 instead of 4.
        look->downKey();
        EXPECT_EQ(look->fplnTop, 4u) << page;
        EXPECT_EQ(look->listTop, 2) << page;
        EXPECT_EQ(look->multiplesTop, 2) << page;
    }
}

// The waypoint just passed is the active index less one. Both fplnTop, the first row, and planTop,
// the limit for DOWN, are set to it, but only with an active plan; the page changes either way.
TEST_F(AirbusLook, DirectKeyShowsTheDirPageFromTheWaypointJustPassed) {
    setActive(4.0);
    look->currentPage = airbus::kFlightPlanPage;
    look->planActive = false;
    look->fplnTop = 7;
    look->directKey();
    EXPECT_EQ(look->currentPage, airbus::kDirectToPage);
    EXPECT_EQ(look->fplnTop, 7u) << "no plan: the list stays";

    look->planActive = true;
    look->planCount = 10;
    look->directKey();
    EXPECT_EQ(look->fplnTop, 3u);
    EXPECT_EQ(look->planTop, 3);

    // The smallest active index with a waypoint behind it: 1 - 1 = 0, the start of the plan.
    setActive(1.0);
    look->directKey();
    EXPECT_EQ(look->fplnTop, 0u);
    EXPECT_EQ(look->planTop, 0);
}

TEST_F(AirbusLook, AirportKeyAlternatesBetweenTheEndAndThePresentPosition) {
    struct Case {
        uint32_t planCount;
        double active;
        uint32_t first;
        uint32_t second;
    };
    // The first press aims at the last 6 rows: 20 - 6 = 14. Where that would lie before the active
    // waypoint, as with 4 waypoints or with 17 active of 20, the active index itself is expected,
    // 1 and 17. The second press goes to the waypoint just passed, active - 1: 3, 0 and 16.
    const Case cases[] = {{20, 4.0, 14, 3}, {4, 1.0, 1, 0}, {20, 17.0, 17, 16}};
    for (const Case& c : cases) {
        // The toggle lives outside the look, so a value left by another test would swap the two
        // presses.
        airbus::airportKeyToggle = false;
        setActive(c.active);
        look->currentPage = airbus::kFlightPlanPage;
        look->planCount = c.planCount;
        look->fplnTop = 0;
        look->airportKey();
        EXPECT_EQ(look->fplnTop, c.first) << c.planCount << "/" << c.active;
        look->airportKey();
        EXPECT_EQ(look->fplnTop, c.second) << c.planCount << "/" << c.active;
    }
}

// On another page the key must leave the toggle alone too, or the next press on F-PLN would start
// with the wrong half of the pair.
TEST_F(AirbusLook, AirportKeyActsOnlyOnTheFlightPlanPage) {
    airbus::airportKeyToggle = false;
    setActive(4.0);
    look->planCount = 20;
    look->currentPage = airbus::kDirectToPage;
    look->airportKey();
    EXPECT_EQ(look->fplnTop, 0u);
    EXPECT_FALSE(airbus::airportKeyToggle);

    // The toggle outlives the FMC.
    look->currentPage = airbus::kFlightPlanPage;
    look->airportKey();
    look = std::make_unique<AirbusFMC>();
    EXPECT_TRUE(airbus::airportKeyToggle);
    // The toggle is set, so this press asks for the waypoint just passed, and active 0 has none.
    // The list stays, yet the toggle still turns back.
    setActive(0.0);
    look->currentPage = airbus::kFlightPlanPage;
    look->fplnTop = 6;
    look->airportKey();
    EXPECT_EQ(look->fplnTop, 6u) << "active 0 leaves the list where it is";
    EXPECT_FALSE(airbus::airportKeyToggle);
}

// A planTop left from the old plan would keep DOWN from reaching the first rows of the new one, so
// it is reset together with fplnTop.
TEST_F(AirbusLook, NewPlanAndWaypointPageResetTheirLists) {
    look->fplnTop = 5;
    look->planTop = 4;
    look->createFlightPlan();
    EXPECT_EQ(look->fplnTop, 0u);
    EXPECT_EQ(look->planTop, 0);

    // listTop also serves RUNWAYS and COMS, so a position left by one of them must not carry over
    // to the waypoint page.
    look->listTop = 3;
    look->openWaypointPage(0);
    EXPECT_EQ(look->listTop, 0);
}

// Colours of the shared pages after a drawing: the listed lines, everything else at the clear
// colours (green data, white labels).
struct PageColours {
    int page;
    // Pairs of line index and colour; a line not listed is expected in its clear colour.
    std::vector<std::pair<int, uint32_t>> data;
    std::vector<std::pair<int, uint32_t>> labels;
};

TEST_F(AirbusLook, SharedPagesGetTheAirbusColours) {
    using airbus::kCyan;
    using airbus::kWhite;
    // RUNWAYS and COMS: every list row cyan, the separating row white.
    const std::vector<std::pair<int, uint32_t>> listRows = {
        {0, kCyan}, {1, kCyan}, {2, kCyan}, {3, kCyan},  {4, kCyan}, {6, kCyan},
        {7, kCyan}, {8, kCyan}, {9, kCyan}, {10, kCyan}, {5, kWhite}};
    const PageColours pages[] = {
        {airbus::kDataIndexPage,
         {{0, kWhite}, {1, kWhite}, {2, kWhite}, {3, kWhite}, {5, kWhite}, {9, kCyan}},
         {}},
        {airbus::kNavaidPage, {{0, kCyan}, {3, kCyan}, {9, kCyan}, {5, kWhite}}, {}},
        {airbus::kAirportPage,
         {{0, kCyan}, {3, kCyan}, {9, kCyan}, {4, kWhite}, {10, kWhite}, {5, kWhite}},
         {}},
        {airbus::kRunwaysPage,
         listRows,
         {{1, kCyan}, {2, kCyan}, {3, kCyan}, {4, kCyan}, {5, kCyan}}},
        {airbus::kComsPage, listRows, {}},
    };
    // One look draws all the pages in turn, so a colour left over from the page before shows up as
    // a failure on a line that is not listed.
    for (const PageColours& p : pages) {
        look->currentPage = p.page;
        look->update();
        for (int i = 0; i < 12; ++i) {
            uint32_t data = airbus::kGreen;
            uint32_t label = airbus::kWhite;
            for (const auto& [index, colour] : p.data) {
                if (index == i) {
                    data = colour;
                }
            }
            for (const auto& [index, colour] : p.labels) {
                if (index == i) {
                    label = colour;
                }
            }
            EXPECT_EQ(look->getDataLineColour(i), data) << "page " << p.page << " data " << i;
            EXPECT_EQ(look->getLabelLineColour(i), label) << "page " << p.page << " label " << i;
        }
    }
}

TEST_F(AirbusLook, PresenceVariableIsClearedWhenTheLookIsDestroyed) {
    // Held through the base class, so reset() also checks that destruction by way of fmc::FMC
    // reaches the Airbus part. look is empty after the move, which TearDown accepts.
    std::unique_ptr<fmc::FMC> base = std::move(look);
    // Still set after the move, so the zero below can only come from the destruction.
    EXPECT_EQ(simulator.named("TAVISK_PRESENCE"), 3735928559.0);
    base.reset();
    EXPECT_EQ(simulator.named("TAVISK_PRESENCE"), 0.0);
}

}  // namespace
