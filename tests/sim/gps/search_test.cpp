// Identifier search through the IcaoSearch properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gps_fixture.h"

namespace gpstest {
namespace {

class Search : public GpsTest {
  protected:
    // Each search has to go in this order: writing the kinds starts afresh, the text is entered in
    // one write, and only then is the count read. Keys come back in match order, so the expected
    // lists below check order as well as content.
    std::vector<std::string> search(const char* kinds, const char* ident) {
        gps->setText("IcaoSearchStartCursor", kinds);
        gps->setText("IcaoSearchEnterChar", ident);
        std::vector<std::string> keys;
        int n = static_cast<int>(gps->number("IcaoSearchMatchedIcaosNumber"));
        for (int i = 0; i < n; ++i) {
            // The current key follows the selected index, so the index is written before each
            // read.
            gps->setNumber("IcaoSearchMatchedIcao", i);
            keys.push_back(gps->text("IcaoSearchCurrentIcao"));
        }
        return keys;
    }
};

TEST_F(Search, MatchesAcrossKindsAndRegions) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* kinds;
        const char* ident;
        Keys expected;
    };
    // The order is part of the result: TWN gives region CY before K1, and MIX gives the VOR before
    // the NDB. DBL lists its VOR key twice, because equal keys are not folded into one.
    const Case cases[] = {
        {"A", "KSEA", {"A      KSEA"}},
        {"A", "EGLL", {"A      EGLL"}},
        {"V", "SEA", {"VK1    SEA"}},
        {"VNW", "SEA", {"VK1    SEA"}},
        {"VNW", "TWN", {"VCY    TWN", "VK1    TWN"}},  // one identifier, two regions
        {"VNW", "MIX", {"VK1    MIX", "NK1    MIX"}},  // VOR and NDB
        {"N", "MIX", {"NK1    MIX"}},
        {"VNW", "SHR", {"VK1    SHR", "WK1    SHR"}},  // VOR and intersection
        {"W", "SHR", {"WK1    SHR"}},
        {"VNW", "DBL", {"VK1    DBL", "VK1    DBL", "NK1    DBL"}},  // duplicate records
        {"N", "BF", {"NK1    BF"}},
        {"W", "HAWKZ", {"WK1    HAWKZ"}},
        {"VNW", "sea", {"VK1    SEA"}},  // typed in lower case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.kinds, c.ident), c.expected) << c.kinds << " " << c.ident;
    }
}

// A count of one does not prove that the typed identifier exists. SEB falls between SEA and SHR,
// so the search for VORs lands on SHR; a caller has to compare the returned key with the text.
TEST_F(Search, WithoutAnExactMatchTheNextFacilityIsTheOnlyMatch) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* kinds;
        const char* ident;
        Keys expected;
    };
    const Case cases[] = {
        {"A", "KSE", {"A      KSEA"}},   // a prefix: the single match begins with the text
        {"A", "KPAA", {"A      KPAE"}},  // a mismatching single match
        {"V", "SEB", {"VK1    SHR"}},
        {"V", "HAWKZ", {"VK1    HQM"}},  // skips the NDBs and the intersection in between
        {"N", "BF", {"NK1    BF"}},
        {"N", "BG", {"NK1    DBL"}},
        {"A", "ZZZZ", {}},              // nothing follows
        {"VNW", "", {}},                // nothing typed
        {"", "SEA", {}},                // no kinds
        {"A", "SEA", {"A      XCAP"}},  // the airport kind only, whatever the other kinds hold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.kinds, c.ident), c.expected) << c.kinds << " " << c.ident;
    }
}

// Reading the property that takes characters gives the whole text typed so far, so three single
// writes end as SEA.
TEST_F(Search, CharactersAccumulateUntilTheNextStart) {
    gps->setText("IcaoSearchStartCursor", "V");
    gps->setText("IcaoSearchEnterChar", "S");
    gps->setText("IcaoSearchEnterChar", "E");
    gps->setText("IcaoSearchEnterChar", "A");
    EXPECT_EQ(gps->text("IcaoSearchEnterChar"), "SEA");
    EXPECT_EQ(gps->number("IcaoSearchMatchedIcaosNumber"), 1.0);
    EXPECT_EQ(gps->text("IcaoSearchCurrentIcao"), "VK1    SEA");

    // A new start drops the typed text, the matches and the current key together.
    gps->setText("IcaoSearchStartCursor", "A");
    EXPECT_EQ(gps->text("IcaoSearchEnterChar"), "");
    EXPECT_EQ(gps->number("IcaoSearchMatchedIcaosNumber"), 0.0);
    EXPECT_EQ(gps->text("IcaoSearchCurrentIcao"), "");
}

// Two matches make 0 and 1 the valid indexes. An index outside them reads empty but keeps the
// matches, so selecting 1 afterwards works again.
TEST_F(Search, SelectionOutOfRangeReadsEmpty) {
    EXPECT_EQ(search("VNW", "TWN").size(), 2u);
    gps->setNumber("IcaoSearchMatchedIcao", 2);
    EXPECT_EQ(gps->text("IcaoSearchCurrentIcao"), "");
    gps->setNumber("IcaoSearchMatchedIcao", -1);
    EXPECT_EQ(gps->text("IcaoSearchCurrentIcao"), "");
    gps->setNumber("IcaoSearchMatchedIcao", 1);
    EXPECT_EQ(gps->text("IcaoSearchCurrentIcao"), "VK1    TWN");
}

// The given keys replace the result whatever is typed, here ANY, and repeated keys are all
// reported.
TEST_F(Search, OverrideReportsTheGivenKeys) {
    gps->overrideSearchResults({"VK1    SEA", "VK1    SEA", "VK1    SEA"});
    EXPECT_EQ(search("VNW", "ANY"),
              (std::vector<std::string>{"VK1    SEA", "VK1    SEA", "VK1    SEA"}));
    gps->clearSearchOverride();
    EXPECT_EQ(search("VNW", "SEA"), (std::vector<std::string>{"VK1    SEA"}));
}

}  // namespace
}  // namespace gpstest
