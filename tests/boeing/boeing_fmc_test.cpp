// The Boeing look's framework: construction, page routing, the function keys, sub-page cycling,
// CLR and DEL, the update replacement and the INIT/REF INDEX, IDENT and POS INIT pages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "boeing/boeing_fmc.h"
#include "tests/support/stand_in.h"
#include "textutil/bounded.h"

namespace {

using boeing::BoeingFMC;

// The look with the flight plan sync replaced, so a test decides when the plan is active.
class BoeingWithPlan : public BoeingFMC {
  public:
    // Every sync sets planActive from planLoaded, so a test changes planLoaded and then ticks. A
    // value written straight into planActive lasts only until the next sync.
    void syncFlightPlan() override { planActive = planLoaded; }
    bool planLoaded = false;
};

// Fixture for tests that set the look's public fields by hand and then either call one key method
// or run one update. Nothing is drawn until tick() is called, so a test without a tick sees only
// what construction or the called method did.
class BoeingLook : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp at once and the test body is not run, so the look is never
        // built on a simulator that did not install.
        ASSERT_TRUE(simulator.ok());
        look = std::make_unique<BoeingWithPlan>();
        ASSERT_TRUE(look->valid());
    }

    // Advances the stand-in's clock past the sync interval and runs one update.
    void tick() {
        time += 1.0;
        simulator->setSimTime(time);
        look->update();
    }

    // Declared before look on purpose: members are destroyed in reverse order, so the look goes
    // first and can still clear its TAVISK_PRESENCE variable in a live simulator.
    testsupport::InstalledSimulator simulator;
    std::unique_ptr<BoeingWithPlan> look;
    double time = 0.0;
};

// No tick here: all values checked come from construction alone, before any page has been drawn.
TEST_F(BoeingLook, StartsEmptyOnInitRefIndex) {
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(look->getDataLine(i).text, "") << i;
        EXPECT_STREQ(look->getLabelLine(i).text, "") << i;
        EXPECT_EQ(look->getDataLineColour(i), boeing::kLightGreen) << i;
        EXPECT_EQ(look->getLabelLineColour(i), boeing::kLightGreen) << i;
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(look->getCentreLine(i).text, "") << i;
        EXPECT_EQ(look->getCentreLine(i).colour, 0x0000FF00u) << i;
    }
    EXPECT_STREQ(look->getTitle(), "");
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_STREQ(look->getMessage(), "");
    // This colour is compared after scaleColour, whereas the data and label line colours above are
    // compared unscaled.
    EXPECT_EQ(look->getExtraDisplayColour2(), look->scaleColour(boeing::kLightGreen));
    EXPECT_STREQ(look->entrySeparator, "/");
    EXPECT_STREQ(look->turnPointName, "T-P");
    EXPECT_EQ(look->currentPage, boeing::kInitRefIndexPage);
    EXPECT_EQ(look->previousPage, boeing::kInitRefIndexPage);
    EXPECT_EQ(look->legsSelection, 0u);
    // Set by construction, without an update. PresenceVariableIsClearedThroughTheBaseType checks
    // the other half, that destruction puts it back to 0.
    EXPECT_EQ(simulator.named("TAVISK_PRESENCE"), 3735928559.0);
}

TEST_F(BoeingLook, FirstUpdateShowsInitRefIndexPageOneOfOne) {
    // Stale paging values from an imagined earlier page. Drawing the index must overwrite both,
    // giving page 1 of 1.
    look->pageIndex = 2;
    look->pageCount = 4;
    tick();
    EXPECT_STREQ(look->getTitle(), "INIT/REF INDEX");
    EXPECT_EQ(look->pageIndex, 0u);
    EXPECT_EQ(look->pageCount, 1u);
    // Indices 0 to 5 are the left column from top to bottom and 6 to 11 the right column, so the
    // empty sixth entry is the bottom left line.
    const char* left[] = {"<IDENT", "<POS", "<PERF", "<TAKEOFF", "<APPROACH", ""};
    for (int i = 0; i < 6; ++i) {
        EXPECT_STREQ(look->getDataLine(i).text, left[i]) << i;
    }
    EXPECT_STREQ(look->getDataLine(6).text, "NAV DATA>");
    for (int i = 7; i < 12; ++i) {
        EXPECT_STREQ(look->getDataLine(i).text, "") << i;
    }
}

TEST_F(BoeingLook, IdentPage) {
    look->currentPage = boeing::kIdentPage;
    look->pageCount = 3;
    tick();
    EXPECT_STREQ(look->getTitle(), "IDENT");
    EXPECT_STREQ(look->getLabelLine(0).text, "MODEL");
    EXPECT_STREQ(look->getDataLine(0).text, "BOEING");
    EXPECT_STREQ(look->getLabelLine(1).text, "NAV DATA");
    EXPECT_STREQ(look->getDataLine(1).text, "P3D GPS");
    EXPECT_STREQ(look->getDataLine(5).text, "") << "no prompts although 6L and 6R work";
    EXPECT_EQ(look->pageCount, 1u);
}

TEST_F(BoeingLook, RedrawingReplacesThePreviousPage) {
    tick();
    look->currentPage = boeing::kIdentPage;
    // Planted between two updates to show that a redraw empties the centre lines too, not just the
    // data lines the index page had filled.
    std::strcpy(look->centreLines[2].text, "OLD");
    tick();
    EXPECT_STREQ(look->getDataLine(6).text, "") << "NAV DATA> of the index is gone";
    EXPECT_STREQ(look->getCentreLine(2).text, "");
    // By the end of an update previousPage has caught up with currentPage, so a later difference
    // between the two means that the page has changed since the last drawing.
    EXPECT_EQ(look->previousPage, boeing::kIdentPage);
}

// One row of the routing table: on `page`, pressing line select `key` (0 to 5 for 1L to 6L, 6 to
// 11 for 1R to 6R) must leave the look on `expected`.
struct Route {
    int page;
    int key;
    int expected;
};

// A row whose expected page equals its starting page says that the key opens nothing there. For
// example {15, 11, 1} is 6R on POS INIT, whose prompt reads ROUTE>, while {15, 4, 15} is 5L, which
// stays. The last two rows use keys just outside 0 to 11, which must be ignored.
TEST_F(BoeingLook, LineSelectKeysRouteByPage) {
    const Route routes[] = {
        {13, 0, 14},  {13, 1, 15},  {13, 2, 16}, {13, 6, 0},   {13, 3, 13}, {13, 4, 13},
        {13, 5, 13},  {13, 11, 13}, {14, 5, 13}, {14, 11, 15}, {14, 0, 14}, {14, 6, 14},
        {15, 5, 13},  {15, 11, 1},  {15, 4, 15}, {15, 10, 15}, {7, 5, 13},  {7, 11, 1},
        {7, 0, 7},    {3, 5, 0},    {3, 0, 3},   {3, 11, 3},   {5, 5, 0},   {5, 4, 5},
        {6, 5, 0},    {6, 10, 6},   {2, 5, 2},   {2, 0, 2},    {8, 5, 8},   {11, 0, 11},
        {13, -1, 13}, {13, 12, 13},
    };
    for (const Route& r : routes) {
        // Set again for each row, because a key that routes would otherwise make the next row
        // start from the wrong page. No update runs, so routing depends on currentPage and not on
        // what was drawn.
        look->currentPage = r.page;
        look->lineSelect(r.key);
        EXPECT_EQ(look->currentPage, r.expected) << "page " << r.page << " key " << r.key;
    }
}

TEST_F(BoeingLook, FunctionKeysOpenTheirPages) {
    // The keys are held as member function pointers, so one loop can press them all on the same
    // look.
    struct Key {
        void (BoeingFMC::*press)();
        int page;
        bool resetsIndex;
    };
    const Key keys[] = {
        {&BoeingFMC::initRefKey, 15, false}, {&BoeingFMC::menuKey, 13, false},
        {&BoeingFMC::rteKey, 1, true},       {&BoeingFMC::legsKey, 17, true},
        {&BoeingFMC::depArrKey, 18, true},   {&BoeingFMC::progKey, 7, false},
    };
    for (const Key& k : keys) {
        look->currentPage = 0;
        // A non-zero start tells a key that resets the sub-page from one that leaves it alone.
        look->pageIndex = 2;
        (look.get()->*k.press)();
        EXPECT_EQ(look->currentPage, k.page);
        // A key that does not reset the index leaves 2 in place until the page is drawn. For
        // menuKey the drawing then puts it to 0, as FirstUpdateShowsInitRefIndexPageOneOfOne
        // shows.
        EXPECT_EQ(look->pageIndex, k.resetsIndex ? 0u : 2u) << k.page;
    }
}

// Both keys wrap around pageCount. With three sub-pages, next gives 0, 1, 2, 0 and previous gives
// 0, 2, 1, 0. The index is unsigned, so stepping back from 0 needs the wrap: a plain decrement
// would give 4294967295.
TEST_F(BoeingLook, NextAndPrevPageCycleThroughTheSubPages) {
    look->pageCount = 3;
    look->pageIndex = 0;
    const uint32_t forward[] = {1, 2, 0, 1};
    for (uint32_t expected : forward) {
        look->nextPageKey();
        EXPECT_EQ(look->pageIndex, expected);
    }
    look->pageIndex = 0;
    const uint32_t backward[] = {2, 1, 0, 2};
    for (uint32_t expected : backward) {
        look->prevPageKey();
        EXPECT_EQ(look->pageIndex, expected);
    }
    // With a single sub-page both wraps lead back to 0, so neither key may move the index.
    look->pageCount = 1;
    look->pageIndex = 0;
    look->nextPageKey();
    EXPECT_EQ(look->pageIndex, 0u);
    look->prevPageKey();
    EXPECT_EQ(look->pageIndex, 0u);
}

TEST_F(BoeingLook, EveryPageDrawsItsTitleAndOnlyPagedListsKeepTheirSubPage) {
    look->currentPage = boeing::kDataIndexPage;
    tick();
    EXPECT_STREQ(look->getTitle(), "DATA");
    look->currentPage = 9;  // not used by this look
    tick();
    EXPECT_STREQ(look->getTitle(), "") << "no title is left over from the page before";

    // The RUNWAYS title is built from this ident, so it must be in place before the page is drawn.
    textutil::copyText(look->workingAirport.ident, "KSEA");
    look->currentPage = boeing::kRunwaysPage;
    // Unlike on the single pages, this index has to survive the drawing.
    look->pageIndex = 1;
    look->pageCount = 3;
    tick();
    EXPECT_STREQ(look->getTitle(), "KSEA RUNWAYS");
    EXPECT_EQ(look->pageIndex, 1u);

    // The first entry has no title of its own: the page keeps the one it was opened from.
    look->openWaypointPage(0);
    tick();
    EXPECT_EQ(look->currentPage, boeing::kWaypointPage);
    EXPECT_STREQ(look->getTitle(), "KSEA RUNWAYS");
    EXPECT_EQ(look->pageIndex, 0u);
    EXPECT_EQ(look->pageCount, 1u);
    tick();
    EXPECT_STREQ(look->getTitle(), "KSEA RUNWAYS") << "drawn again at every update";
}

TEST_F(BoeingLook, SelectDesiredWaypointOpensOnItsFirstSubPage) {
    // Coming from the index page to LEGS is a page change as well, yet index 2 is kept. The reset
    // checked below therefore belongs to the select page, not to page changes in general.
    look->currentPage = boeing::kLegsPage;
    look->pageIndex = 2;
    tick();
    EXPECT_EQ(look->pageIndex, 2u);
    look->currentPage = boeing::kSelectWaypointPage;
    tick();
    EXPECT_EQ(look->pageIndex, 0u);
    // The page is unchanged since the last update, so this one must not reset the index. Otherwise
    // the pilot could never page past the first sub-page.
    look->pageIndex = 1;
    tick();
    EXPECT_EQ(look->pageIndex, 1u) << "staying on the page keeps the sub-page";
}

// CLR does one thing per press: a message goes first and shields the scratchpad and the LEGS
// selection, and only the next press takes a character and drops the selection.
TEST_F(BoeingLook, ClearRemovesTheMessageOrTheLastCharacter) {
    for (char c : {'A', 'B', 'C'}) {
        look->typeCharacter(c);
    }
    look->legsSelection = 4;
    look->setMessage("INVALID ENTRY");
    look->clearKey();
    EXPECT_STREQ(look->getMessage(), "");
    EXPECT_STREQ(look->getScratchpad(), "ABC");
    EXPECT_EQ(look->legsSelection, 4u) << "removing the message only";
    look->clearKey();
    EXPECT_STREQ(look->getScratchpad(), "AB");
    EXPECT_EQ(look->legsSelection, 0u);
    // Two characters are left for three presses, so the last one meets an empty scratchpad and
    // must do nothing.
    look->clearKey();
    look->clearKey();
    look->clearKey();
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_FALSE(look->isDeleteMode()) << "CLR never sets DELETE on this look";
}

// DEL takes one step per press: the message, then the whole scratchpad together with the LEGS
// selection, then delete mode on, then off. The toggle is reached only once message and scratchpad
// are both empty.
TEST_F(BoeingLook, DeleteEmptiesMessageThenScratchpadThenToggles) {
    look->typeCharacter('X');
    look->typeCharacter('Y');
    look->legsSelection = 3;
    look->setMessage("NOT IN DATABASE");
    look->delKey();
    EXPECT_STREQ(look->getMessage(), "");
    EXPECT_STREQ(look->getScratchpad(), "XY");
    look->delKey();
    EXPECT_STREQ(look->getScratchpad(), "");
    EXPECT_EQ(look->legsSelection, 0u);
    EXPECT_FALSE(look->isDeleteMode());
    look->delKey();
    EXPECT_TRUE(look->isDeleteMode());
    look->delKey();
    EXPECT_FALSE(look->isDeleteMode());
}

// Four conditions must hold together: an active plan, page 17, more than two waypoints and
// sub-page 0. Each later row breaks one of them. Count 2 is the boundary, and the last row shows
// that a longer plan does not make up for being on the second sub-page.
TEST_F(BoeingLook, FirstLineIsHighlightedOnTheFirstLegsPageOfALongPlan) {
    struct Case {
        bool active;
        int page;
        uint32_t count;
        uint32_t index;
        bool expected;
    };
    const Case cases[] = {
        {true, 17, 3, 0, true},  {false, 17, 3, 0, false}, {true, 1, 3, 0, false},
        {true, 17, 2, 0, false}, {true, 17, 9, 1, false},
    };
    for (const Case& c : cases) {
        // Written directly and read without a tick, since a sync would replace planActive with
        // planLoaded.
        look->planActive = c.active;
        look->currentPage = c.page;
        look->planCount = c.count;
        look->pageIndex = c.index;
        EXPECT_EQ(look->highlightFirstLine(), c.expected)
            << c.active << " " << c.page << " " << c.count << " " << c.index;
    }
}

TEST_F(BoeingLook, UnloadingThePlanInvalidatesOriginAndDestination) {
    look->departureAirport.valid = 1;
    look->arrivalAirport.valid = 1;
    tick();  // never active: nothing to forget
    EXPECT_EQ(look->departureAirport.valid, 1);

    look->planLoaded = true;
    tick();
    ASSERT_TRUE(look->planActive);
    // An update with the plan still active must leave the airports valid; only losing the plan may
    // clear them.
    tick();
    EXPECT_EQ(look->arrivalAirport.valid, 1);

    look->planLoaded = false;
    tick();
    EXPECT_EQ(look->departureAirport.valid, 0);
    EXPECT_EQ(look->arrivalAirport.valid, 0);

    // Made valid again while the plan stays unloaded. The next update sees inactive before and
    // after, so it must not clear the flag.
    look->departureAirport.valid = 1;
    tick();
    EXPECT_EQ(look->departureAirport.valid, 1) << "only the change from active clears";
}

TEST_F(BoeingLook, InsertionReturnsToThePageItCameFrom) {
    // Set by hand in place of opening the selection from LEGS. The insertion switches the page
    // itself, with no update in between.
    look->returnPage = boeing::kLegsPage;
    look->currentPage = boeing::kSelectWaypointPage;
    look->insertFacility("VK     SEA");
    EXPECT_EQ(look->currentPage, boeing::kLegsPage);
}

TEST_F(BoeingLook, PosInitShowsThePresentPositionTwice) {
    // The fractions become minutes: 0.5 of a degree is 30' and 0.25 is 15'. The sign becomes the
    // letter, so -122.25 reads W122.
    simulator->setPosition(47.5, -122.25);
    look->currentPage = boeing::kPosInitPage;
    tick();
    EXPECT_STREQ(look->getTitle(), "POS INIT");
    // The literal is split after \xB0 because a hex escape takes every hex digit that follows, and
    // would otherwise swallow the minutes.
    EXPECT_STREQ(look->getDataLine(0).text,
                 "N47\xB0"
                 "30'0.00");
    EXPECT_STREQ(look->getDataLine(6).text,
                 "W122\xB0"
                 "15'0.00");
    EXPECT_STREQ(look->getDataLine(4).text, look->getDataLine(0).text);
    EXPECT_STREQ(look->getDataLine(10).text, look->getDataLine(6).text);
    EXPECT_STREQ(look->getLabelLine(6).text, "LAST POS");
    EXPECT_STREQ(look->getLabelLine(10).text, "SET IRS POS");
    EXPECT_STREQ(look->getLabelLine(5).text, std::string(30, '-').c_str());
    EXPECT_STREQ(look->getLabelLine(11).text, std::string(30, '-').c_str());
    EXPECT_STREQ(look->getDataLine(5).text, "<INDEX");
    EXPECT_STREQ(look->getDataLine(11).text, "ROUTE>");
    EXPECT_EQ(look->pageIndex, 0u);
    EXPECT_EQ(look->pageCount, 1u);

    // Read again at every drawing.
    simulator->setPosition(-33.75, 151.5);
    tick();
    EXPECT_STREQ(look->getDataLine(0).text,
                 "S33\xB0"
                 "45'0.00");
    EXPECT_STREQ(look->getDataLine(10).text,
                 "E151\xB0"
                 "30'0.00");
}

TEST_F(BoeingLook, FoundOriginEmptiesTheScratchpadOnlyOnTheRoutePage) {
    auto& gps = simulator.model();
    // One match makes the origin search succeed. The same answers serve both passes of the loop,
    // so only the page can cause a difference.
    gps.numbers()["IcaoSearchMatchedIcaosNumber"] = 1.0;
    gps.numbers()["IcaoSearchMatchedIcao"] = 0.0;
    gps.strings()["IcaoSearchStartCursor"] = "";
    gps.strings()["IcaoSearchEnterChar"] = "";
    gps.strings()["IcaoSearchCurrentIcao"] = "A      KSEA";
    std::strcpy(look->departureAirport.ident, "KSEA");

    for (int page : {int{boeing::kRoutePage}, int{boeing::kLegsPage}}) {
        // Refilled on each pass, because the pass on the route page empties it.
        std::strcpy(look->scratchpad, "KSEA");
        look->currentPage = page;
        look->fromAirportEntry();
        EXPECT_EQ(look->activity, fmc::kFromAirportCheck) << page;
        EXPECT_STREQ(look->getScratchpad(), page == boeing::kRoutePage ? "" : "KSEA") << page;
    }

    // Not found: the entry stays for the pilot to correct.
    gps.numbers()["IcaoSearchMatchedIcaosNumber"] = 0.0;
    std::strcpy(look->scratchpad, "KSEA");
    look->currentPage = boeing::kRoutePage;
    look->fromAirportEntry();
    // The loop above left the activity at kFromAirportCheck, so the failed entry itself must have
    // moved it on.
    EXPECT_NE(look->activity, fmc::kFromAirportCheck);
    EXPECT_STREQ(look->getScratchpad(), "KSEA");
}

TEST_F(BoeingLook, DataIndexIsASinglePage) {
    look->currentPage = boeing::kDataIndexPage;
    look->pageIndex = 3;
    look->pageCount = 5;
    tick();
    EXPECT_EQ(look->pageIndex, 0u);
    EXPECT_EQ(look->pageCount, 1u);
}

TEST_F(BoeingLook, PresenceVariableIsClearedThroughTheBaseType) {
    // Moving leaves the fixture's pointer empty, so nothing is deleted twice. The reset then
    // destroys the look through fmc::FMC, which works only with a virtual destructor.
    std::unique_ptr<fmc::FMC> base = std::move(look);
    base.reset();
    EXPECT_EQ(simulator.named("TAVISK_PRESENCE"), 0.0);
}

}  // namespace
