// The navigation data files and the airport detail properties.
#include <gtest/gtest.h>

#include <string>

#include "gps_fixture.h"
#include "sim/gps/nav_database.h"
#include "tests/support/build_paths.h"

namespace gpstest {
namespace {

// A key is a seven-character prefix followed by the identifier: the kind letter, two region
// characters (blank for an airport), then four blanks. "VK1    SEA" is V, K1, four blanks and SEA,
// so the identifier starts at index 7 for every kind.
TEST(NavData, KeysFollowTheModuleForm) {
    char key[sim::kKeySize];
    sim::makeIcaoKey(key, 'A', "K1", "KSEA");
    EXPECT_STREQ(key, "A      KSEA");  // airports carry no region
    sim::makeIcaoKey(key, 'V', "K1", "SEA");
    EXPECT_STREQ(key, "VK1    SEA");
    sim::makeIcaoKey(key, 'W', "K1", "HAWKZ");
    EXPECT_STREQ(key, "WK1    HAWKZ");

    char kind = 0;
    char region[3];
    char ident[sim::kIdentSize];
    // The two trailing blanks do not reach the identifier: "NK1    BF  " gives kind N, region K1
    // and identifier BF.
    ASSERT_TRUE(sim::splitIcaoKey("NK1    BF  ", kind, region, ident));
    EXPECT_EQ(kind, 'N');
    EXPECT_STREQ(region, "K1");
    EXPECT_STREQ(ident, "BF");
    // Seven characters are just the prefix with no identifier after it, so the split is refused.
    // The shorter "A" and a null pointer also return false, which spares callers their own check.
    EXPECT_FALSE(sim::splitIcaoKey("A      ", kind, region, ident));
    EXPECT_FALSE(sim::splitIcaoKey("A", kind, region, ident));
    EXPECT_FALSE(sim::splitIcaoKey(nullptr, kind, region, ident));
}

TEST(NavData, ShippedFilesHoldTheRegionAndTheHardCases) {
    sim::NavDatabase db;
    std::string error;
    // A failed load has to end the test here, since several lookups below dereference the result
    // of findKey without checking it for null.
    ASSERT_TRUE(db.loadFolder(buildpaths::inSource("sim/data"), error)) << error;
    for (const char* key :
         {"A      KSEA", "A      KBFI", "A      KPAE", "A      KPDX", "A      KOLM", "A      EGLL",
          "A      LFPG", "VK1    SEA", "VK1    PAE", "VK1    BTG", "VK1    OLM", "VK1    UBG",
          "NK1    BF", "WK1    MALAY"}) {
        EXPECT_NE(db.findKey(key), nullptr) << key;
    }
    // The same VOR identifier in two regions, found apart by region and together without one.
    const sim::NavFacility* south = db.findKey("VK1    TWN");
    const sim::NavFacility* north = db.findKey("VCY    TWN");
    ASSERT_NE(south, nullptr);
    ASSERT_NE(north, nullptr);
    EXPECT_NE(south, north);
    // With the region left blank, the key matches a TWN of either region. Which of the two comes
    // back is left open, so the test asks just for a match.
    EXPECT_NE(db.findKey("V      TWN"), nullptr);
    // A VOR and an NDB, a VOR and an intersection sharing identifiers.
    EXPECT_EQ(db.findKey("VK1    MIX")->kind, 'V');
    EXPECT_EQ(db.findKey("NK1    MIX")->kind, 'N');
    EXPECT_EQ(db.findKey("WK1    SHR")->kind, 'W');
    EXPECT_EQ(db.findKey("VK1    SHR")->kind, 'V');
    // The kind filter of a request.
    EXPECT_EQ(db.findKey("VK1    MIX", "N"), nullptr);
    // VK1    SEA was found above without a filter, so the null here comes from the filter "A" and
    // not from a missing record.
    EXPECT_EQ(db.findKey("VK1    SEA", "A"), nullptr);
    // The stored frequency is in Hz. HFN is 1025500, which is 1025.5 after the division, so this
    // record covers an NDB with four digits before the decimal point.
    EXPECT_GT(db.findKey("NK1    HFN")->frequency / 1000.0, 1000.0);

    // airport() takes the facility by reference and returns the airport record with its runway and
    // frequency counts, so the key must exist before it is dereferenced.
    const sim::NavAirport* many = db.airport(*db.findKey("A      XMNY"));
    const sim::NavAirport* caps = db.airport(*db.findKey("A      XCAP"));
    ASSERT_NE(many, nullptr);
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(many->runwayCount, 8u);  // 7 runways and a single end: 15 ends
    // Each runway counts as two ends here: the 31 runways of XCAP make 62, which is beyond 50.
    EXPECT_GT(caps->runwayCount * 2, 50u);
    EXPECT_GT(caps->frequencyCount, 50u);
}

TEST(NavData, MagneticVariationComesFromTheNearestAirport) {
    sim::NavDatabase db;
    std::string error;
    ASSERT_TRUE(db.loadFolder(buildpaths::inSource("sim/data"), error)) << error;
    // The query point lies about a thousandth of a degree from KSEA. The result must equal that
    // airport's own figure, so a value blended from several airports would fail.
    EXPECT_DOUBLE_EQ(db.magneticVariation(47.45, -122.31), 15.4);  // KSEA
    EXPECT_DOUBLE_EQ(db.magneticVariation(51.47, -0.46), 0.4);     // EGLL
}

TEST(NavData, BrokenDataFilesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        // A fragment that must occur somewhere in the reported message, not the whole message.
        const char* error;
    };
    const Case cases[] = {
        {"# header\nRUNWAY;09-27;1;2;3;90;2000;45\n", "airports.dat:2: RUNWAY before any AIRPORT"},
        {"AIRPORT;KSEA;K1;X;47.4;-122.3;132\n", "airports.dat:1: AIRPORT needs 8 fields, found 7"},
        {"AIRPORT;KSEA;K1;X;47.4;west;132;15\n", "airports.dat:1: field 6 'west' is not a number"},
        {"VOR;TOOLONGID;K1;X;47;-122;0;116000000\n",
         "identifier 'TOOLONGID' must have 1 to 7 characters"},
        {"FIX;ABC;K1;95;-122\n", "airports.dat:1: position out of range"},
        {"AIRPORT;KSEA;K1;X;47.4;-122.3;132;15\nFREQ;2;ILS;110300000\n",
         "airports.dat:2: landing aid name"},
        {"AIRPORT;KSEA;K1;X;47.4;-122.3;132;15\nFREQ;3;ATIS;118000000\n",
         "frequency type must be 1 or 2"},
        {"TOWER;KSEA\n", "airports.dat:1: unknown record 'TOWER'"},
    };
    for (const Case& c : cases) {
        // A new database and error string for each case keep an airport or a message left by an
        // earlier case from deciding the result.
        sim::NavDatabase db;
        std::string error;
        EXPECT_FALSE(db.loadText(c.text, "airports.dat", error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(NavData, RecordsAcceptBlanksCrlfAndComments) {
    sim::NavDatabase db;
    std::string error;
    ASSERT_TRUE(
        db.loadText("# c\r\n\r\n AIRPORT ; KABC ; K1 ; A B C ; 47 ; -122 ; 10 ; 15 \r\n"
                    "RUNWAY;09-27;47;-122;10;90;2000;45\r\n",
                    "x.dat", error))
        << error;
    // After loadText the test calls finish() before its first lookup, whereas the tests that use
    // loadFolder go straight to findKey.
    db.finish();
    const sim::NavFacility* f = db.findKey("A      KABC");
    ASSERT_NE(f, nullptr);
    // Blanks around a field are trimmed but those inside it stay, so " A B C " becomes "A B C".
    EXPECT_STREQ(f->name, "A B C");
    // A RUNWAY record names no airport; it belongs to the AIRPORT record before it.
    EXPECT_EQ(db.airport(*f)->runwayCount, 1u);
}

TEST(NavData, AMissingFolderIsAnError) {
    sim::NavDatabase db;
    std::string error;
    EXPECT_FALSE(db.loadFolder("/nonexistent/tavisk-data", error));
    EXPECT_NE(error.find("/nonexistent/tavisk-data"), std::string::npos) << error;
    // The constructor has no result to return, so a failed load shows in databaseError(). The
    // model stays usable, with an empty plan and numbers that read as zero.
    sim::GpsStandIn model("/nonexistent/tavisk-data");
    EXPECT_NE(model.databaseError(), "");
    EXPECT_EQ(model.planSize(), 0u);
    EXPECT_EQ(model.number("FlightPlanIsActiveFlightPlan"), 0.0);
}

class AirportDetails : public GpsTest {
  protected:
    // With a delay of 0 the answer is there as soon as the key is written, so the tests read the
    // details without calling update() first.
    void request(const char* key) {
        gps->setAnswerDelay(0);
        gps->setText("WaypointAirportICAO", key);
    }
};

TEST_F(AirportDetails, RunwaysInTheGpsForm) {
    request("A      KSEA");
    EXPECT_EQ(gps->text("WaypointAirportIdent"), "KSEA");
    EXPECT_NEAR(gps->number("WaypointAirportLatitude"), 47.449, 1e-9);
    EXPECT_NEAR(gps->number("WaypointAirportLongitude"), -122.3093, 1e-9);
    EXPECT_EQ(gps->number("WaypointAirportElevation"), 132.0);
    ASSERT_EQ(gps->number("WaypointAirportRunwaysNumber"), 3.0);

    // The index counts from zero: 1 selects the second of the three runways, and the runway
    // properties read after it describe that one.
    gps->setNumber("WaypointAirportCurrentRunway", 1);
    EXPECT_EQ(gps->text("WaypointAirportRunwayDesignation"), "16C-34C");
    EXPECT_EQ(gps->number("WaypointAirportRunwayDirection"), 180.0);
    EXPECT_EQ(gps->number("WaypointAirportRunwayLength"), 2873.0);
    EXPECT_EQ(gps->number("WaypointAirportRunwayWidth"), 46.0);
    EXPECT_NEAR(gps->number("WaypointAirportRunwayLatitude"), 47.4638, 1e-9);
    EXPECT_NEAR(gps->number("WaypointAirportRunwayLongitude"), -122.311, 1e-9);
    EXPECT_EQ(gps->number("WaypointAirportRunwayElevation"), 131.0);

    // Beyond the list: empty designation and zero figures.
    gps->setNumber("WaypointAirportCurrentRunway", 3);
    // Three runways have indexes 0 to 2, so 3 is the first one past the end. Runway 1 was read
    // just before, and its values must not linger.
    EXPECT_EQ(gps->text("WaypointAirportRunwayDesignation"), "");
    EXPECT_EQ(gps->number("WaypointAirportRunwayLength"), 0.0);
    gps->setNumber("WaypointAirportCurrentRunway", -1);
    EXPECT_EQ(gps->text("WaypointAirportRunwayDesignation"), "");
}

TEST_F(AirportDetails, CommunicationAndLandingAidFrequencies) {
    request("A      KSEA");
    int count = static_cast<int>(gps->number("WaypointAirportFrequenciesNumber"));
    ASSERT_EQ(count, 10);
    bool tower = false;
    bool ils16l = false;
    for (int f = 0; f < count; ++f) {
        // The index must be written before the reads: name, type and value all describe the
        // frequency selected at that moment.
        gps->setNumber("WaypointAirportCurrentFrequency", f);
        std::string name = gps->text("WaypointAirportFrequencyName");
        double type = gps->number("WaypointAirportFrequencyType");
        double hz = gps->number("WaypointAirportFrequencyValue");
        if (name == "SEATTLE TOWER") {
            tower = true;
            EXPECT_EQ(type, 1.0);
            EXPECT_EQ(hz, 119900000.0);
        }
        if (name == "ILS 16L") {
            ils16l = true;
            EXPECT_EQ(type, 2.0);
            EXPECT_EQ(hz, 110300000.0);
        }
        // "ILS 16L" passes with a blank at index 3 and seven characters in all. The length is
        // tested first so that name[3] is not read from a shorter name.
        if (type == 2.0) {
            // Four-character prefix, then a runway end of the airport.
            EXPECT_EQ(name.size() >= 5 && name[3] == ' ', true) << name;
        }
    }
    // The flags catch a missing entry. Without them, a list lacking one of these names would skip
    // its checks and still pass.
    EXPECT_TRUE(tower);
    EXPECT_TRUE(ils16l);
}

TEST_F(AirportDetails, SingleEndedRunwayAndCapsAirport) {
    request("A      XMNY");
    ASSERT_EQ(gps->number("WaypointAirportRunwaysNumber"), 8.0);
    gps->setNumber("WaypointAirportCurrentRunway", 7);
    // The last of the eight runways has one end, so its designation is a single number without the
    // hyphen seen in "16C-34C".
    EXPECT_EQ(gps->text("WaypointAirportRunwayDesignation"), "36");

    request("A      XCAP");
    // Both totals are reported in full, although the runway ends (62) and the frequencies (55)
    // each exceed 50.
    EXPECT_EQ(gps->number("WaypointAirportRunwaysNumber"), 31.0);
    EXPECT_EQ(gps->number("WaypointAirportFrequenciesNumber"), 55.0);
}

TEST_F(AirportDetails, NavaidDetailsInModuleUnits) {
    // This test writes the key properties itself instead of going through request(), so it must
    // set the delay as well. VOR, NDB and facility each have their own key property and their own
    // set of results.
    gps->setAnswerDelay(0);
    gps->setText("WaypointVorICAO", "VK1    SEA");
    EXPECT_EQ(gps->text("WaypointVorIdent"), "SEA");
    EXPECT_EQ(gps->number("WaypointVorFrequency"), 116800000.0);  // Hz
    EXPECT_NEAR(gps->number("WaypointVorLatitude"), 47.4354, 1e-9);
    EXPECT_EQ(gps->text("WaypointVorName"), "SEATTLE");

    gps->setText("WaypointNdbICAO", "NK1    HFN");
    EXPECT_EQ(gps->text("WaypointNdbIdent"), "HFN");
    EXPECT_EQ(gps->number("WaypointNdbFrequency") / 1000.0, 1025.5);  // kHz

    gps->setText("FacilityICAO", "WK1    HAWKZ");
    EXPECT_EQ(gps->text("FacilityIdent"), "HAWKZ");
    EXPECT_NEAR(gps->number("FacilityLatitude"), 47.75, 1e-9);
    EXPECT_NEAR(gps->number("FacilityLongitude"), -122.55, 1e-9);
}

}  // namespace
}  // namespace gpstest
