// Facility requests are answered only after the configured number of updates.
#include <gtest/gtest.h>

#include "gps_fixture.h"
#include "tests/support/build_paths.h"

namespace gpstest {
namespace {

struct RequestKind {
    const char* keyProperty;
    const char* identProperty;
    const char* latitudeProperty;
    const char* key;
    const char* ident;
};

// The keys must exist in the shipped data and lie off the equator, because a latitude of 0 counts
// as no answer. The facility request is tried with a VOR key.
const RequestKind kKinds[] = {
    {"WaypointAirportICAO", "WaypointAirportIdent", "WaypointAirportLatitude", "A      KPDX",
     "KPDX"},
    {"WaypointVorICAO", "WaypointVorIdent", "WaypointVorLatitude", "VK1    BTG", "BTG"},
    {"WaypointNdbICAO", "WaypointNdbIdent", "WaypointNdbLatitude", "NK1    BF", "BF"},
    {"FacilityICAO", "FacilityIdent", "FacilityLatitude", "VK1    OLM", "OLM"},
};

class Requests : public GpsTest {};

TEST_F(Requests, IdentifierStaysEmptyForTheConfiguredUpdates) {
    for (int delay : {0, 1, 3}) {
        for (const RequestKind& k : kKinds) {
            SCOPED_TRACE(testing::Message() << k.keyProperty << " delay " << delay);
            gps = std::make_unique<sim::GpsStandIn>(buildpaths::inSource("sim/data"));
            gps->setAnswerDelay(delay);
            gps->setText(k.keyProperty, k.key);
            EXPECT_EQ(gps->text(k.keyProperty), k.key);
            // With a delay of 3 the properties are checked empty after 0, 1 and 2 updates, and the
            // third brings the answer. With 0 the loop is skipped and the write alone is enough.
            for (int i = 0; i < delay; ++i) {
                EXPECT_EQ(gps->text(k.identProperty), "") << "after " << i << " updates";
                EXPECT_EQ(gps->number(k.latitudeProperty), 0.0);
                frame();
            }
            EXPECT_EQ(gps->text(k.identProperty), k.ident);
            EXPECT_NE(gps->number(k.latitudeProperty), 0.0);
        }
    }
}

TEST_F(Requests, NeverAnsweredRequestsStayEmpty) {
    gps->setAnswerDelay(sim::GpsStandIn::kNever);
    for (const RequestKind& k : kKinds) {
        gps->setText(k.keyProperty, k.key);
    }
    frames(50);
    for (const RequestKind& k : kKinds) {
        EXPECT_EQ(gps->text(k.identProperty), "") << k.identProperty;
    }
    // A test can still release them.
    gps->answerPendingRequests();
    for (const RequestKind& k : kKinds) {
        EXPECT_EQ(gps->text(k.identProperty), k.ident) << k.identProperty;
    }
}

TEST_F(Requests, UnknownOrWrongKindKeysAreNeverAnswered) {
    // Without a delay a good key would be answered at once, so empty results come from the keys
    // and not from waiting.
    gps->setAnswerDelay(0);
    gps->setText("WaypointAirportICAO", "A      ZZZZ");
    gps->setText("WaypointVorICAO", "NK1    BF");  // an NDB key on the VOR request
    gps->setText("WaypointNdbICAO", "VK1    SEA");
    gps->setText("FacilityICAO", "");
    frames(5);
    EXPECT_EQ(gps->text("WaypointAirportIdent"), "");
    EXPECT_EQ(gps->number("WaypointAirportRunwaysNumber"), 0.0);
    EXPECT_EQ(gps->text("WaypointVorIdent"), "");
    EXPECT_EQ(gps->text("WaypointNdbIdent"), "");
    EXPECT_EQ(gps->text("FacilityIdent"), "");
}

TEST_F(Requests, RewritingTheSameKeyDoesNotRestartTheWait) {
    // A caller that writes the key again at every update (the candidate lookup does) must
    // still get its answer; a different key starts over.
    gps->setAnswerDelay(2);
    gps->setText("WaypointVorICAO", "VK1    SEA");
    frame();
    gps->setText("WaypointVorICAO", "VK1    SEA");
    EXPECT_EQ(gps->text("WaypointVorIdent"), "");
    frame();
    // The answer is due now, and writing the key once more must not clear it either.
    gps->setText("WaypointVorICAO", "VK1    SEA");
    EXPECT_EQ(gps->text("WaypointVorIdent"), "SEA");

    gps->setText("WaypointVorICAO", "VK1    PAE");
    // A different key drops the old answer at once, so a caller never sees SEA's data under PAE's
    // key.
    EXPECT_EQ(gps->text("WaypointVorIdent"), "");
    EXPECT_EQ(gps->number("WaypointVorFrequency"), 0.0);
    frames(2);
    EXPECT_EQ(gps->text("WaypointVorIdent"), "PAE");
}

TEST_F(Requests, RegionSelectsBetweenSameIdentifiers) {
    gps->setAnswerDelay(0);
    gps->setText("WaypointVorICAO", "VCY    TWN");
    // In hertz: 114.00 MHz for region CY, against 113.00 MHz for the station of the same name in
    // K1.
    EXPECT_EQ(gps->number("WaypointVorFrequency"), 114000000.0);
    gps->setText("WaypointVorICAO", "VK1    TWN");
    EXPECT_EQ(gps->number("WaypointVorFrequency"), 113000000.0);
    gps->setText("WaypointVorICAO", "VK1    TWN  ");  // trailing blanks of a padded key
    EXPECT_EQ(gps->text("WaypointVorIdent"), "TWN");
}

TEST_F(Requests, KindsAreIndependent) {
    gps->setAnswerDelay(1);
    gps->setText("WaypointAirportICAO", "A      KSEA");
    frame();
    // Requested one update after the airport, so each kind has to count its own wait.
    gps->setText("WaypointNdbICAO", "NK1    BF");
    EXPECT_EQ(gps->text("WaypointAirportIdent"), "KSEA");
    EXPECT_EQ(gps->text("WaypointNdbIdent"), "");
    frame();
    EXPECT_EQ(gps->text("WaypointNdbIdent"), "BF");
}

}  // namespace
}  // namespace gpstest
