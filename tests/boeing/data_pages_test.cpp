// The Boeing DATA additions (ARRIVAL ILS, ILS COURSE, AUTOTUNE, <FPLN), the airport page keys
// and the RUNWAYS and COMS lists paged five per sub-page.
#include "tests/boeing/boeing_fixture.h"

namespace {

using boeingtest::BoeingFlight;
using boeingtest::BoeingPages;

// The first drawing has no frequency and no course, and shows dashes for both; the second has all
// three settings made.
TEST_F(BoeingPages, DataIndexShowsTheApproachSettings) {
    draw(boeing::kDataIndexPage);
    expectData({
        {fmc::left(1), "<AIRPORT"},
        {fmc::left(2), "<VOR"},
        {fmc::left(3), "<NDB"},
        {fmc::right(4), "1.0.0"},
        {fmc::left(6), "<FPLN"},
        {fmc::right(1), "---.---"},
        {fmc::right(2), "---"},
        {fmc::right(6), "OFF"},
    });
    expectLabels({
        {fmc::right(1), "ARRIVAL ILS"},
        {fmc::right(2), "ILS COURSE"},
        {fmc::right(4), "VERSION"},
        {fmc::left(6), "EXPORT"},
        {fmc::right(6), "AUTOTUNE"},
    });
    look->ilsFrequency = 109.3f;
    // Zero is a real course and must read "0". Only an unset course, -1 in the entry test below,
    // shows dashes.
    look->ilsCourse = 0;
    look->autotuneOn = true;
    draw(boeing::kDataIndexPage);
    EXPECT_EQ(data(fmc::right(1)), "109.300");
    EXPECT_EQ(data(fmc::right(2)), "0");
    EXPECT_EQ(data(fmc::right(6)), "ON");
}

// Frequencies are taken from 108 up to but not including 118, and courses from 0 upwards, reduced
// modulo 360. A refused entry changes neither setting.
TEST_F(BoeingPages, ArrivalIlsAndCourseEntries) {
    struct Case {
        const char* typed;
        int key;
        bool taken;
        float frequency;  // 1R
        int32_t course;   // 2R
    };
    // Text after a number is ignored, so 117.95X gives 117.95. INF and 1e999 are refused, as
    // neither is a finite value in the band. Courses wrap: 725 - 720 = 5, and 2147483647 - 5965232
    // * 360 = 127. A negative course is refused, not wrapped, and 99999999999 does not fit a
    // 32-bit integer.
    const Case cases[] = {
        {"109.3", fmc::k1R, true, 109.3f, -1},
        {"108", fmc::k1R, true, 108.0f, -1},
        {"117.95X", fmc::k1R, true, 117.95f, -1},
        {"118", fmc::k1R, false, 0, -1},
        {"107.99", fmc::k1R, false, 0, -1},
        {"", fmc::k1R, false, 0, -1},
        {"ILS", fmc::k1R, false, 0, -1},
        {"INF", fmc::k1R, false, 0, -1},
        {"1e999", fmc::k1R, false, 0, -1},
        {"360", fmc::k2R, true, 0, 0},
        {"725", fmc::k2R, true, 0, 5},
        {"0", fmc::k2R, true, 0, 0},
        {"2147483647", fmc::k2R, true, 0, 127},
        {"-10", fmc::k2R, false, 0, -1},
        {"", fmc::k2R, false, 0, -1},
        {"CRS", fmc::k2R, false, 0, -1},
        {"99999999999", fmc::k2R, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.typed + "' at " + std::to_string(c.key));
        // Every row starts from unset values, an empty scratchpad and no message, so the expected
        // 0 and -1 also prove that the other setting was not touched.
        look->ilsFrequency = 0.0f;
        look->ilsCourse = -1;
        look->clearScratchpad();
        look->dismissMessage();
        look->currentPage = boeing::kDataIndexPage;
        type(c.typed);
        look->lineSelect(c.key);
        // An exact comparison: the stored float must be the one nearest to the typed decimal.
        EXPECT_EQ(look->ilsFrequency, c.frequency);
        EXPECT_EQ(look->ilsCourse, c.course);
        EXPECT_STREQ(look->getMessage(), c.taken ? "" : "ENTRY OUT OF RANGE");
        // A refused entry stays in the scratchpad so that it can be corrected.
        EXPECT_STREQ(look->getScratchpad(), c.taken ? "" : c.typed);
    }
}

TEST_F(BoeingPages, AutotuneNeedsAFrequencyAndTunesOnceNearTheEnd) {
    look->currentPage = boeing::kDataIndexPage;
    // Pressed before a frequency exists: the key must ask for one and leave autotune off.
    look->lineSelect(fmc::k6R);
    EXPECT_STREQ(look->getMessage(), "ENTER ILS FREQ");
    EXPECT_FALSE(look->autotuneOn);
    look->dismissMessage();
    look->ilsFrequency = 110.9f;
    look->ilsCourse = 98;
    look->lineSelect(fmc::k6R);
    EXPECT_TRUE(look->autotuneOn);
    // MirrorLook copies this into totalDistance at every sync while the plan is active.
    look->total = 29.0f;
    setPlan(7, 1);
    draw(boeing::kDataIndexPage);
    // The second drawing must not tune again. The count of two key events below is one for the
    // frequency and one for the course.
    draw(boeing::kDataIndexPage);
    // The BCD form drops the leading 1 and keeps two decimals: 110.90 becomes the digits 1090.
    EXPECT_EQ(simulator->navFrequencyBcd(1), 0x1090u);
    EXPECT_EQ(simulator->vorCourse(1), 98.0);
    EXPECT_EQ(simulator->keyEventCount(), 2u);
    look->lineSelect(fmc::k6R);
    EXPECT_FALSE(look->autotuneOn);
}

TEST_F(BoeingPages, AirportPageKeysOpenTheListsOnTheirFirstSubPage) {
    struct Case {
        int key;
        int32_t page;
    };
    const Case cases[] = {{fmc::k5L, boeing::kRunwaysPage},
                          {fmc::k5R, boeing::kComsPage},
                          {fmc::k6L, boeing::kDataIndexPage},
                          {fmc::k1L, boeing::kAirportPage},
                          {fmc::k6R, boeing::kAirportPage}};
    for (const Case& c : cases) {
        look->currentPage = boeing::kAirportPage;
        // Left over from another page; opening a list has to put it back to 0, or the list would
        // start in its middle.
        look->pageIndex = 2;
        look->lineSelect(c.key);
        EXPECT_EQ(look->currentPage, c.page) << c.key;
        // Only the two lists promise a first sub-page here; for the other keys just the page is
        // checked.
        if (c.page == boeing::kRunwaysPage || c.page == boeing::kComsPage) {
            EXPECT_EQ(look->pageIndex, 0u) << c.key;
        }
    }
}

TEST_F(BoeingPages, RunwaysAndComsArePagedFivePerSubPage) {
    nav::AirportInfo& a = look->workingAirport;
    textutil::copyText(a.ident, "XTST");
    a.runwayCount = 12;
    for (int i = 0; i < 12; ++i) {
        std::snprintf(a.runways[i].designation, sizeof a.runways[i].designation, "%02d", i + 1);
        // Each runway gets its own length, so a label can be traced to a single runway.
        a.runways[i].length = 1000.0 + i;
    }
    a.frequencyCount = 5;
    for (int i = 0; i < 5; ++i) {
        std::snprintf(a.frequencies[i].name, sizeof a.frequencies[i].name, "F%d", i + 1);
        a.frequencies[i].value = 118.0 + i;
    }
    struct Case {
        int32_t page;
        uint32_t subPage;
        const char* pageNumber;
        const char* row1;
        const char* row5;
    };
    // The expected counts follow count / 5 + 1 in whole numbers: 12 runways give 3 sub-pages and 5
    // frequencies give 2. A sub-page starts at entry 5 * index, so the third begins with RW11.
    const Case cases[] = {
        {boeing::kRunwaysPage, 0, "1/3", "RW01", "RW05"},
        {boeing::kRunwaysPage, 1, "2/3", "RW06", "RW10"},
        {boeing::kRunwaysPage, 2, "3/3", "RW11", ""},
        {boeing::kComsPage, 0, "1/2", "F1", "F5"},
        {boeing::kComsPage, 1, "2/2", "", ""},  // five entries: an empty last sub-page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pageNumber) + " of page " + std::to_string(c.page));
        draw(c.page, c.subPage);
        EXPECT_EQ(pageNumber(), c.pageNumber);
        EXPECT_EQ(data(fmc::left(1)), c.row1);
        EXPECT_EQ(data(fmc::left(5)), c.row5);
        EXPECT_EQ(data(fmc::left(6)), "<RETURN");
    }
    EXPECT_STREQ(look->getTitle(), "XTST COMS");
    // The loop ended on COMS, so the last runway sub-page is drawn again before its rows are read.
    draw(boeing::kRunwaysPage, 2);
    EXPECT_EQ(data(fmc::left(2)), "RW12");
    // A runway's length stands in the label line of the row below its name. RW12 has index 11,
    // hence 1011 m, and 1011 * 3.28084 rounds to 3317 ft.
    EXPECT_EQ(label(fmc::left(3)), "  1011m (3317ft)");
    look->nextPageKey();
    EXPECT_EQ(look->pageIndex, 0u) << "past the last sub-page back to the first";
}

TEST_F(BoeingFlight, DataKeysTheBoeingLookLeavesToTheSharedPage) {
    fmctest::TemporaryDocuments documents("tavisk-boeing-data-");
    tick();
    show(boeing::kDataIndexPage);
    // The scratchpad is empty, so the VOR key has nothing to look up and asks for an ident.
    look->lineSelect(fmc::k2L);
    EXPECT_STREQ(look->getMessage(), "ENTER IDENT");
    look->clearKey();
    look->lineSelect(fmc::k6L);
    EXPECT_STREQ(look->getMessage(), "FPLN EXPORTED");
    look->clearKey();
    type("KPDX");
    look->lineSelect(fmc::k1L);
    // The lookup needs several updates, so the page changes some frames after the key. The bound
    // in tickUntil turns a lookup that never ends into a failure.
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == boeing::kAirportPage; }));
    // One more update draws the airport page; the title is read from that drawing.
    tick();
    EXPECT_STREQ(look->getTitle(), "KPDX AIRPORT");
    look->lineSelect(fmc::k5L);
    tick();
    // Six ends run one past a full sub-page of five, which gives 6 / 5 + 1 = 2.
    EXPECT_EQ(look->pageCount, 2u);  // six runway ends
    EXPECT_EQ(data(fmc::left(1)), "RW10L");
}

}  // namespace
