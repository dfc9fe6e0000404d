// The shared data pages, their lookups and page-opening callbacks, the radio identifiers and the
// radio callbacks, and the runway named variables.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gauge/gauge_api.h"
#include "nav/runway_vars.h"
#include "tests/fmc/world_fixture.h"
#include "textutil/bounded.h"

namespace {

using fmctest::World;

// The lookup is asynchronous. lineSelect starts a request and sets look->activity, and the page or
// ident changes during later ticks. Tests therefore wait with tickUntil, then usually tick once
// more so that title, label and data show the new page.
class DataPages : public World {
  protected:
    // Clears the scratchpad and message first, so text or an error left by an earlier lookup in
    // the same test can't pass for the new result. The page is set directly, so the helper works
    // from whatever page the test has reached. Key 0 looks up an airport, 1 a VOR and 2 an NDB.
    void lookUp(const char* text, int key) {
        look->scratchpad[0] = '\0';
        look->message[0] = '\0';
        look->type(text);
        look->currentPage = fmc::kDataIndexPage;
        look->lineSelect(key);
    }
};

// Slots 0 to 5 run down the left side and 6 to 11 down the right, so slot 9 sits opposite slot 3.
TEST_F(DataPages, DataIndexPage) {
    tick();
    EXPECT_STREQ(look->title, "DATA");
    EXPECT_STREQ(look->data(0), "<AIRPORT");
    EXPECT_STREQ(look->data(1), "<VOR");
    EXPECT_STREQ(look->data(2), "<NDB");
    EXPECT_STREQ(look->label(9), "VERSION");
    EXPECT_STREQ(look->data(9), "1.0.0");
    EXPECT_STREQ(look->data(5), "<EXPORT FPLN");
    EXPECT_STREQ(look->data(3), "");
}

// Key 3 has no text on the page, yet with an empty scratchpad it asks for an identifier like the
// three keys above it.
TEST_F(DataPages, LookupKeysNeedAnIdent) {
    for (int key : {0, 1, 2, 3}) {
        // Reset for each key, or the message from the previous key would satisfy the check.
        look->message[0] = '\0';
        look->lineSelect(key);
        EXPECT_STREQ(look->message, "ENTER IDENT") << key;
    }
    lookUp("KSEA", 3);  // 4L with text: nothing
    EXPECT_STREQ(look->message, "");
    EXPECT_STREQ(look->scratchpad, "KSEA");
    EXPECT_EQ(look->activity, fmc::kIdle);
}

TEST_F(DataPages, AirportLookupOpensTheAirportPageWhenTheDetailsArrive) {
    lookUp("KSEA", 0);
    // The key press records the identifier and starts the request, nothing more: valid is still 0
    // and the index page stays up until the details arrive.
    EXPECT_EQ(look->activity, fmc::kAirportForPage);
    EXPECT_STREQ(look->workingAirport.ident, "KSEA");
    EXPECT_EQ(look->workingAirport.valid, 0);
    EXPECT_EQ(look->currentPage, fmc::kDataIndexPage);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == fmc::kAirportPage; }));
    EXPECT_EQ(look->activity, fmc::kIdle);
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_EQ(look->workingAirport.valid, 1);
    tick();
    EXPECT_STREQ(look->title, "KSEA AIRPORT");
    EXPECT_STREQ(look->label(3), "LAT");
    // The literal is split after the degree sign because a hex escape takes in all the hex digits
    // that follow, so "\xB026" would be read as one oversized character. The value is 47.449
    // degrees: 0.449 * 60 = 26.94 minutes, and 0.94 * 60 = 56.40 seconds.
    EXPECT_STREQ(look->data(3),
                 "N47\xB0"
                 "26'56.40");
    EXPECT_STREQ(look->label(9), "LON");
    EXPECT_STREQ(look->data(9),
                 "W122\xB0"
                 "18'33.48");
    EXPECT_STREQ(look->data(4), "<RWYS");
    EXPECT_STREQ(look->data(10), "COMS>");
    EXPECT_STREQ(look->data(5), "<RETURN");
}

TEST_F(DataPages, AirportLookupOfAnAmbiguousOrOtherIdentifier) {
    // The override makes the search report two equal matches. It has to be cleared before the next
    // lookup, which would otherwise get the same two matches.
    gps->overrideSearchResults({"A      KSEA", "A      KSEA"});
    lookUp("KSEA", 0);
    EXPECT_EQ(look->activity, fmc::kIdle) << "two matches: nothing happens";
    EXPECT_STREQ(look->message, "");
    EXPECT_STREQ(look->scratchpad, "KSEA");
    gps->clearSearchOverride();

    // The search can answer with a neighbouring airport, so the returned identifier must be
    // compared with the typed one before it is accepted.
    lookUp("KSEB", 0);  // the next airport in order answers
    EXPECT_STREQ(look->message, "NOT FOUND");
    EXPECT_EQ(look->activity, fmc::kIdle);

    lookUp("KSE", 0);  // a partial identifier is not enough for an airport
    EXPECT_STREQ(look->message, "NOT FOUND");
}

TEST_F(DataPages, AirportPageKeys) {
    look->currentPage = fmc::kAirportPage;
    // A non-zero scroll position is planted so the test can tell that opening a list page sends it
    // back to the top. Otherwise the new list would start at its fourth entry.
    look->listTop = 3;
    look->lineSelect(4);
    EXPECT_EQ(look->currentPage, fmc::kRunwaysPage);
    EXPECT_EQ(look->listTop, 0);
    look->currentPage = fmc::kAirportPage;
    look->listTop = 3;
    look->lineSelect(10);
    EXPECT_EQ(look->currentPage, fmc::kComsPage);
    EXPECT_EQ(look->listTop, 0);
    look->currentPage = fmc::kAirportPage;
    look->lineSelect(5);
    EXPECT_EQ(look->currentPage, fmc::kDataIndexPage);
    look->currentPage = fmc::kAirportPage;
    look->lineSelect(0);
    EXPECT_EQ(look->currentPage, fmc::kAirportPage);
}

TEST_F(DataPages, RunwaysPageListsFiveEndsFromTheTop) {
    sim().setMagneticVariation(16.0);
    lookUp("XMNY", 0);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == fmc::kAirportPage; }));
    ASSERT_EQ(look->workingAirport.runwayCount, 15);
    look->lineSelect(4);
    tick();
    EXPECT_STREQ(look->title, "XMNY RUNWAYS");
    EXPECT_STREQ(look->data(0), "RW01L");
    // The length of a runway end is written in the label of the slot below its name, so row 0 uses
    // label 1 and row 4 uses label 5, above "<RETURN". Feet are rounded to the nearest whole
    // number: 2000 m is 6561.7 ft and shows as 6562.
    EXPECT_STREQ(look->label(1), "  2000m (6562ft)");
    EXPECT_STREQ(look->data(6), "ILS 110.100");
    EXPECT_STREQ(look->data(1), "RW19R");
    EXPECT_STREQ(look->data(7), "");
    EXPECT_STREQ(look->data(4), "RW01R");
    EXPECT_STREQ(look->label(5), "  2200m (7218ft)");
    EXPECT_STREQ(look->data(5), "<RETURN");

    // listTop is the index of the runway end in row 0. At 10 the rows show ends 10 to 14. At 13
    // they show ends 13 and 14, so RW36 moves from row 4 to row 1 and the rows after it must come
    // out blank, not keep old text.
    look->listTop = 10;  // the last five of fifteen
    tick();
    EXPECT_STREQ(look->data(0), "RW05");
    EXPECT_STREQ(look->data(4), "RW36");
    EXPECT_STREQ(look->label(5), "  800m (2625ft)");
    look->listTop = 13;  // only two left
    tick();
    EXPECT_STREQ(look->data(1), "RW36");
    EXPECT_STREQ(look->data(2), "");
}

TEST_F(DataPages, ComsPageListsNamesAndMegahertz) {
    lookUp("KSEA", 0);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == fmc::kAirportPage; }));
    look->lineSelect(10);
    tick();
    EXPECT_STREQ(look->title, "KSEA COMS");
    // The name is in slot i and its frequency in slot i + 6 on the same row, as with slots 4 and
    // 10 below.
    EXPECT_STREQ(look->data(0), "SEATTLE ATIS");
    EXPECT_STREQ(look->data(6), "118.000");
    EXPECT_STREQ(look->data(4), "SEATTLE APPROACH");
    EXPECT_STREQ(look->data(10), "119.200");
    EXPECT_STREQ(look->data(5), "<RETURN");
}

// Both kinds of navaid share one page and one frequency format, so an NDB on 345 kHz also shows
// three decimals. A successful lookup empties the scratchpad, while a failed one keeps the text.
TEST_F(DataPages, VorAndNdbLookupsOpenTheNavaidPage) {
    lookUp("SEA", 1);
    ASSERT_TRUE(tickUntil([&] { return look->currentPage == fmc::kNavaidPage; }));
    tick();
    EXPECT_STREQ(look->title, "SEA VOR");
    EXPECT_STREQ(look->scratchpad, "");
    EXPECT_STREQ(look->label(0), "FREQ");
    EXPECT_STREQ(look->data(0), "116.800");
    EXPECT_STREQ(look->label(3), "LAT");
    EXPECT_STREQ(look->data(3),
                 "N47\xB0"
                 "26'7.44");
    EXPECT_STREQ(look->label(9), "LON");
    EXPECT_STREQ(look->data(9),
                 "W122\xB0"
                 "18'34.92");
    EXPECT_STREQ(look->data(5), "<RETURN");

    lookUp("HQ", 2);
    // Waits on the title, not the page number. The title was "SEA VOR" and lookUp has gone back to
    // the index page, titled "DATA", so an H can appear only once the HQ page has been drawn.
    ASSERT_TRUE(tickUntil([&] { return look->title[0] == 'H'; }));
    tick();
    EXPECT_STREQ(look->title, "HQ NDB");
    EXPECT_STREQ(look->data(0), "345.000");

    lookUp("ZZZZ", 1);
    EXPECT_STREQ(look->message, "NOT FOUND");
    EXPECT_STREQ(look->scratchpad, "ZZZZ");
}

// Two airport matches leave the page as it was, but an ambiguous navaid starts a candidate search.
// searchPurpose records what the chosen candidate will be used for.
TEST_F(DataPages, AnAmbiguousNavaidGoesToTheCandidatePage) {
    lookUp("TWN", 1);
    EXPECT_EQ(look->activity, fmc::kCandidateLookup);
    EXPECT_EQ(look->searchPurpose, 9);
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->currentPage, 12);
}

// "---" marks an identifier as unknown, and the receiver is read only while the field holds it. A
// null identifier from the simulator leaves the marker in place, so the field is tried again on
// later ticks.
TEST_F(DataPages, RadioIdentsAreTakenOnceKnown) {
    sim().setVorIdent(1, "SEA");
    sim().setAdfIdent(1, "BF");
    sim().setAdfIdent(2, nullptr);
    tick();
    EXPECT_STREQ(look->vor1Ident, "SEA");
    EXPECT_STREQ(look->vor2Ident, "---");
    EXPECT_STREQ(look->adf1Ident, "BF");
    EXPECT_STREQ(look->adf2Ident, "---");
    sim().setVorIdent(1, "OLM");  // a known identifier is not read again
    sim().setVorIdent(2, "PAE");
    // Nine of these fourteen characters fit in the field.
    sim().setAdfIdent(2, "LONGIDENTIFIER");
    tick();
    EXPECT_STREQ(look->vor1Ident, "SEA");
    EXPECT_STREQ(look->vor2Ident, "PAE");
    EXPECT_STREQ(look->adf2Ident, "LONGIDENT") << "cut to the field";
    // Putting the marker back makes the next tick read the receiver again, which has been
    // reporting OLM since the earlier setVorIdent.
    textutil::copyText(look->vor1Ident, "---");  // a page tuned by frequency
    tick();
    EXPECT_STREQ(look->vor1Ident, "OLM");
}

// The purpose passed to useCandidate picks the receiver: 4 and 5 are VOR 1 and 2, 6 and 7 are ADF
// 1 and 2. The identifier is stored and the key event sent once the facility details arrive.
TEST_F(DataPages, VorRadioCallbackTunesTheReceiver) {
    look->useCandidate(5, "VK1    BTG");  // VOR 2
    EXPECT_EQ(look->activity, fmc::kVor2Tuning);
    // Cleared after the request and before the ticks, so the single event counted below comes from
    // the callback.
    sim().clearKeyEvents();
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->currentPage, 11);
    EXPECT_STREQ(look->vor2Ident, "BTG");
    std::vector<sim::KeyEventRecord> events = sim().keyEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, static_cast<uint32_t>(gauge::kNav2RadioSet));
    // The frequency is packed as BCD without its leading 1: 116.60 MHz becomes 0x1660 and 114.00
    // MHz becomes 0x1400.
    EXPECT_EQ(events[0].value, 0x1660u);
    EXPECT_EQ(sim().navFrequencyBcd(2), 0x1660u);

    look->useCandidate(4, "VCY    TWN");  // VOR 1, 114.00
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_STREQ(look->vor1Ident, "TWN");
    EXPECT_EQ(sim().navFrequencyBcd(1), 0x1400u);
}

// The two ADF receivers take different events with different packing, so their values can't be
// swapped. ADF 1 gets four BCD digits with one decimal, 345.0 as 0x3450. ADF 2 gets eight digits,
// four of them decimals, 1025.5000 as 0x10255000.
TEST_F(DataPages, AdfRadioCallbackTunesEitherReceiver) {
    look->useCandidate(6, "NK1    HQ");  // ADF 1, 345 kHz
    EXPECT_EQ(look->activity, fmc::kAdf1Tuning);
    sim().clearKeyEvents();
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_EQ(look->currentPage, 11);
    EXPECT_STREQ(look->adf1Ident, "HQ");
    std::vector<sim::KeyEventRecord> events = sim().keyEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, static_cast<uint32_t>(gauge::kAdfSetLow));
    EXPECT_EQ(events[0].value, 0x3450u);
    EXPECT_NEAR(sim().adf1Frequency(), 345.0, 1e-9);

    look->useCandidate(7, "NK1    HFN");  // ADF 2, 1025.5 kHz
    sim().clearKeyEvents();
    ASSERT_TRUE(tickUntil([&] { return look->activity == fmc::kIdle; }));
    EXPECT_STREQ(look->adf2Ident, "HFN");
    events = sim().keyEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, static_cast<uint32_t>(gauge::kAdf2CompleteSet));
    EXPECT_EQ(events[0].value, 0x10255000u);
    EXPECT_NEAR(sim().adf2Frequency(), 1025.5, 1e-9);
}

// These purposes must also leave no request pending in the bridge, since a late answer would
// arrive with no activity to receive it.
TEST_F(DataPages, PurposeEightAndUnknownPurposesDoNothing) {
    for (int purpose : {8, 0, 11, -1}) {
        look->useCandidate(purpose, "VK1    SEA");
        EXPECT_EQ(look->activity, fmc::kIdle) << purpose;
        EXPECT_EQ(look->gpsBridge->pendingRequest, nav::kNoRequest) << purpose;
    }
}

// ---------------------------------------------------------------- runway variables

TEST(RunwayDesignation, PacksTheFirstThreeCharacters) {
    // Covers a designation that is too long, which is cut to three characters, and shorter ones,
    // which are padded with zero bytes.
    const std::pair<const char*, const char*> cases[] = {
        {"09L", "09L"}, {"09LX", "09L"}, {"9", "9"}, {"", ""}, {"36", "36"},
    };
    for (const auto& [designation, expected] : cases) {
        double value = nav::packDesignation(designation);
        // The double serves as a container for bytes, not as a number, so its bits are checked.
        // The first character is in the lowest byte: "09L" gives 0x4C3930. An empty designation
        // gives all zero bits, which is 0.0.
        uint64_t bits = std::bit_cast<uint64_t>(value);
        unsigned char bytes[8];
        std::memcpy(bytes, &value, 8);
        for (int i = 0; i < 3; ++i) {
            unsigned char want = i < static_cast<int>(std::strlen(expected)) ? expected[i] : 0;
            EXPECT_EQ(bytes[i], want) << designation << " byte " << i;
        }
        EXPECT_EQ(bits >> 24, 0u) << designation << ": bytes 3-7 are zero";
        // Room for three characters and the terminator that unpackDesignation writes.
        char back[4];
        nav::unpackDesignation(value, back);
        EXPECT_STREQ(back, expected);
    }
}

TEST_F(DataPages, RunwayVariablesArePublishedByName) {
    nav::RunwayInfo r{};
    textutil::copyText(r.designation, "27R");
    r.latitude = 51.4648;
    r.longitude = -0.4341;
    r.heading = 269.7;
    look->setArrivalRunway(r);
    EXPECT_DOUBLE_EQ(named("TAVISK_ARR_RWY_LATITIDE"), 51.4648);
    EXPECT_DOUBLE_EQ(named("TAVISK_ARR_RWY_LONGITUDE"), -0.4341);
    EXPECT_DOUBLE_EQ(named("TAVISK_ARR_RWY_ORIENTATION"), 269.7);
    char back[4];
    nav::unpackDesignation(named("TAVISK_ARR_RWY_DESIGNATION"), back);
    EXPECT_STREQ(back, "27R");
    // -12345.0 is the value the variable held before, so a stray write to the departure side would
    // show.
    EXPECT_EQ(named("TAVISK_DEP_RWY_LATITUDE"), -12345.0) << "the departure side is untouched";

    // Clearing covers both runways. A designation of 0.0 unpacks to an empty string, so zero works
    // for all eight variables.
    look->clearRunwayVariables();
    for (const char* name :
         {"TAVISK_DEP_RWY_LATITUDE", "TAVISK_DEP_RWY_LONGITUDE", "TAVISK_DEP_RWY_ORIENTATION",
          "TAVISK_DEP_RWY_DESIGNATION", "TAVISK_ARR_RWY_LATITIDE", "TAVISK_ARR_RWY_LONGITUDE",
          "TAVISK_ARR_RWY_ORIENTATION", "TAVISK_ARR_RWY_DESIGNATION"}) {
        EXPECT_EQ(named(name), 0.0) << name;
    }
}

}  // namespace
