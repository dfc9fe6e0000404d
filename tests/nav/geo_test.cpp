// Geodesy on the 60 NM sphere, coordinate texts and the radio frequency encodings.
#include "nav/geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gauge/gauge_api.h"
#include "tests/support/stand_in.h"

namespace {

// The destination cases give their courses in radians, so a quarter turn is written as half of
// this value.
constexpr double kPi = 3.141592653589793;

// Positions are in degrees, the expected distance and its tolerance in nautical miles.
struct DistanceCase {
    nav::Position a;
    nav::Position b;
    float expected;
    float tolerance;
};

// On this sphere one degree of arc is 60 NM, so the round values follow by hand: 180 degrees to
// the antipode is 180 * 60 = 10800. The tolerance is wider there because the arc cosine is very
// steep near -1, where a tiny rounding of its argument moves the result noticeably.
TEST(GpsDistance, GivesGreatCircleNauticalMiles) {
    const DistanceCase cases[] = {
        {{0, 0}, {0, 1}, 60.0f, 1e-3f},
        {{0, 0}, {1, 0}, 60.0f, 1e-3f},
        {{47.449, -122.309}, {47.449, -122.309}, 0.0f, 0.0f},
        {{0, 0}, {0, 180}, 10800.0f, 0.05f},  // antipodes: argument at -1
        {{60, 10}, {60, 11}, 30.0f, 0.05f},   // a degree of longitude at 60N is about half
        {{45.5, -122.6}, {47.45, -122.31}, 117.7f, 0.5f},  // Portland to Seattle
    };
    for (const DistanceCase& c : cases) {
        // Starts at an impossible distance, so a call that leaves the output unwritten fails even
        // in the case that expects exactly 0.
        float d = -1.0f;
        nav::gpsDistance(c.a, c.b, &d);
        EXPECT_NEAR(d, c.expected, c.tolerance) << c.a.latitude << "," << c.a.longitude << " to "
                                                << c.b.latitude << "," << c.b.longitude;
    }
}

TEST(GpsDistance, NearlyIdenticalPointsGiveZeroNotNan) {
    // Rounding puts the arc cosine's argument just above 1 for these.
    const nav::Position points[][2] = {
        {{47.123456789, -122.3}, {47.123456789, -122.3 + 1e-13}},
        {{51.4775, -0.461389}, {51.4775 + 1e-14, -0.461389}},
        {{-33.9, 151.2}, {-33.9, 151.2 + 1e-12}},
    };
    for (const auto& pair : points) {
        float d = -1.0f;
        nav::gpsDistance(pair[0], pair[1], &d);
        EXPECT_FALSE(std::isnan(d));
        EXPECT_GE(d, 0.0f);
        // Not compared with exactly 0: an argument one rounding step below 1 already gives an arc
        // of about 1.5e-8 radians, or 5e-5 NM.
        EXPECT_LT(d, 1e-3f);
    }
}

TEST(GpsDistance, NullOutIsIgnored) {
    nav::gpsDistance({0, 0}, {0, 1}, nullptr);  // must not crash
    SUCCEED();
}

// Distance in nautical miles and course in radians, counted the opposite way to a compass: east is
// -pi/2, west is +pi/2.
struct DestinationCase {
    nav::Position start;
    double distance;
    double course;
    nav::Position expected;
};

// Sixty miles is one degree, so a start at 0,0 ends one degree away on an axis. Going west from
// -179.5 gives -180.5, which has to come back as 179.5. The last case has distance 0 and an
// arbitrary course, and must stay at its start.
TEST(GpsDestination, MovesAlongTheNegatedCourse) {
    const DestinationCase cases[] = {
        {{0, 0}, 60, -kPi / 2, {0, 1}},           // east: callers pass the negated course
        {{0, 0}, 60, 0, {1, 0}},                  // north
        {{0, 0}, 60, kPi, {-1, 0}},               // south
        {{0, 0}, 60, kPi / 2, {0, -1}},           // west
        {{0, -179.5}, 60, kPi / 2, {0, 179.5}},   // westward over the date line comes back in range
        {{0, 179.5}, 60, -kPi / 2, {0, -179.5}},  // eastward over the date line
        {{47.449, -122.309}, 0, 1.0, {47.449, -122.309}},
    };
    for (const DestinationCase& c : cases) {
        // A position that no case expects, so an output left unwritten is noticed.
        nav::Position out{99, 99};
        nav::gpsDestination(c.start, c.distance, c.course, &out);
        // The wrap uses single-precision pi: about 1e-5 degrees off after a wrap.
        EXPECT_NEAR(out.latitude, c.expected.latitude, 1e-4);
        EXPECT_NEAR(out.longitude, c.expected.longitude, 1e-4);
        EXPECT_GE(out.longitude, -180.0);
        EXPECT_LE(out.longitude, 180.0);
    }
}

TEST(GpsDestination, RoundTripsWithTheDistance) {
    nav::Position start{47.449, -122.309};
    // Nine courses, almost the full circle; 0.75 is exact in binary, so 3.0 itself is reached. The
    // distance is the same whichever way the course turns, so a wrong sign would pass here and is
    // caught by the table above.
    for (double course = -3.0; course <= 3.0; course += 0.75) {
        nav::Position end{};
        nav::gpsDestination(start, 25.0, course, &end);
        float d = 0.0f;
        nav::gpsDistance(start, end, &d);
        EXPECT_NEAR(d, 25.0f, 1e-3f) << "course " << course;
    }
}

// One value goes through both the latitude and the longitude functions, which is why values beyond
// 90 appear with N or S.
struct TextCase {
    double value;
    const char* latitudeFile;
    const char* longitudeFile;
    const char* latitudePage;
    const char* longitudePage;
};

// For 47.46, 0.46 * 60 = 27.6 gives 27 minutes, and 0.6 * 60 gives 36.00 seconds. File texts pad
// the seconds to two digits and close with a quote mark; page texts do neither, so zero seconds
// read 0.00. Zero itself counts as S and W. In 59.9999999999 the rounding carries through the
// minutes into the degrees, giving 60.
TEST(CoordinateTexts, FileAndPageForms) {
    // Files carry the degree sign in UTF-8, pages as the single byte B0.
    const TextCase cases[] = {
        {47.46, "N47\xC2\xB0 27' 36.00\"", "E47\xC2\xB0 27' 36.00\"",
         "N47\xB0"
         "27'36.00",
         "E47\xB0"
         "27'36.00"},
        {0.0, "S0\xC2\xB0 00' 00.00\"", "W0\xC2\xB0 00' 00.00\"",
         "S0\xB0"
         "00'0.00",
         "W0\xB0"
         "00'0.00"},
        {0.5, "N0\xC2\xB0 30' 00.00\"", "E0\xC2\xB0 30' 00.00\"",
         "N0\xB0"
         "30'0.00",
         "E0\xB0"
         "30'0.00"},
        {-122.25, "S122\xC2\xB0 15' 00.00\"", "W122\xC2\xB0 15' 00.00\"",
         "S122\xB0"
         "15'0.00",
         "W122\xB0"
         "15'0.00"},
        // Minutes just below a whole number: rounded before splitting, never 60 seconds.
        {-122.3, "S122\xC2\xB0 18' 00.00\"", "W122\xC2\xB0 18' 00.00\"",
         "S122\xB0"
         "18'0.00",
         "W122\xB0"
         "18'0.00"},
        {59.9999999999, "N60\xC2\xB0 00' 00.00\"", "E60\xC2\xB0 00' 00.00\"",
         "N60\xB0"
         "00'0.00",
         "E60\xB0"
         "00'0.00"},
        {10.99999, "N10\xC2\xB0 59' 59.96\"", "E10\xC2\xB0 59' 59.96\"",
         "N10\xB0"
         "59'59.96",
         "E10\xB0"
         "59'59.96"},
        {-0.461389, "S0\xC2\xB0 27' 41.00\"", "W0\xC2\xB0 27' 41.00\"",
         "S0\xB0"
         "27'41.00",
         "W0\xB0"
         "27'41.00"},
        {2.5478, "N2\xC2\xB0 32' 52.08\"", "E2\xC2\xB0 32' 52.08\"",
         "N2\xB0"
         "32'52.08",
         "E2\xB0"
         "32'52.08"},
    };
    for (const TextCase& c : cases) {
        EXPECT_STREQ(nav::latitudeFileText(c.value), c.latitudeFile) << c.value;
        EXPECT_STREQ(nav::longitudeFileText(c.value), c.longitudeFile) << c.value;
        EXPECT_STREQ(nav::latitudePageText(c.value), c.latitudePage) << c.value;
        EXPECT_STREQ(nav::longitudePageText(c.value), c.longitudePage) << c.value;
    }
}

// Both pointers are held before either text is compared, so a buffer shared by the two functions
// would show the longitude in both. The page pair is checked before the file pair is fetched;
// nothing here promises that a text outlives a second call to its own function.
TEST(CoordinateTexts, ALatitudeAndALongitudeCanBeUsedTogether) {
    const char* lat = nav::latitudePageText(47.5);
    const char* lon = nav::longitudePageText(-122.5);
    // The literal is split after B0 because a hex escape takes in all hex digits that follow it,
    // here the 3 and the 0 of the minutes.
    EXPECT_STREQ(lat,
                 "N47\xB0"
                 "30'0.00");
    EXPECT_STREQ(lon,
                 "W122\xB0"
                 "30'0.00");
    const char* fileLat = nav::latitudeFileText(47.5);
    const char* fileLon = nav::longitudeFileText(-122.5);
    EXPECT_STREQ(fileLat, "N47\xC2\xB0 30' 00.00\"");
    EXPECT_STREQ(fileLon, "W122\xC2\xB0 30' 00.00\"");
}

// The cut is made in place, hence arrays and not literals. The result points at the space that
// became the terminator, or is null when there was none and the text is unchanged. A leading space
// leaves an empty text.
TEST(CutAtSpace, CutsAtTheFirstSpace) {
    char a[] = "SEA  X";
    EXPECT_EQ(nav::cutAtSpace(a), a + 3);
    EXPECT_STREQ(a, "SEA");
    char b[] = "SEA";
    EXPECT_EQ(nav::cutAtSpace(b), nullptr);
    EXPECT_STREQ(b, "SEA");
    char c[] = " SEA";
    EXPECT_EQ(nav::cutAtSpace(c), c);
    EXPECT_STREQ(c, "");
}

TEST(FrequencyEncodings, Bcd16AndBcd32) {
    // Four digits, tens of MHz down to hundredths: the leading 1 is dropped, and so is the third
    // decimal, so 118.025 becomes 1802.
    const std::pair<double, uint32_t> bcd16[] = {
        {110.30, 0x1030}, {118.025, 0x1802}, {108.10, 0x0810},
        {110.90, 0x1090}, {113.90, 0x1390},  {117.95, 0x1795},
    };
    for (const auto& [mhz, expected] : bcd16) {
        EXPECT_EQ(nav::bcd16FromMhz(mhz), expected) << mhz;
    }
    // Eight digits, four before the decimal point and four after: 113.9 is 0113.9000 and becomes
    // 01139000.
    const std::pair<double, uint32_t> bcd32[] = {
        {113.9, 0x01139000u},
        {350.5, 0x03505000u},
        {1000.5, 0x10005000u},
        {0.0, 0u},
    };
    for (const auto& [value, expected] : bcd32) {
        EXPECT_EQ(nav::bcd32FromMhz(value), expected) << value;
    }
}

TEST(FrequencyEncodings, AdfKeyEventsByRange) {
    testsupport::InstalledSimulator simulator;
    ASSERT_TRUE(simulator.ok());
    struct Case {
        double khz;
        uint32_t event;
        uint32_t value;
    };
    // The value holds hundreds, tens, units and tenths of a kHz; the thousand is left to the
    // choice of event. Exactly 1000.0 still goes out as the low event with value 0, while 1000.5
    // takes the high one with 0005.
    const Case cases[] = {
        {350.5, gauge::kAdfSetLow, 0x3505},   {1000.0, gauge::kAdfSetLow, 0x0000},
        {1000.5, gauge::kAdfSetHigh, 0x0005}, {1750.0, gauge::kAdfSetHigh, 0x7500},
        {190.0, gauge::kAdfSetLow, 0x1900},
    };
    for (const Case& c : cases) {
        // Drops the previous case's event, so the count of one below belongs to this call alone.
        simulator->clearKeyEvents();
        nav::setAdfFrequency(c.khz);
        std::vector<sim::KeyEventRecord> events = simulator->keyEvents();
        // Stops the test here, since the lines below index the first event.
        ASSERT_EQ(events.size(), 1u) << c.khz;
        EXPECT_EQ(events[0].id, c.event) << c.khz;
        EXPECT_EQ(events[0].value, c.value) << c.khz;
    }
    simulator->clearKeyEvents();
    // Sent as one event holding the whole frequency, thousands included: 1200.0 is 1200.0000 and
    // becomes 12000000.
    nav::setFrequencyBcd32(1200.0);
    std::vector<sim::KeyEventRecord> events = simulator->keyEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, static_cast<uint32_t>(gauge::kAdf2CompleteSet));
    EXPECT_EQ(events[0].value, 0x12000000u);
}

TEST(PresentPosition, ConvertsTheAircraftVariables) {
    testsupport::InstalledSimulator simulator;
    ASSERT_TRUE(simulator.ok());
    simulator->setPosition(47.449, -122.309);
    nav::Position p{};
    nav::presentPosition(&p);
    // Tighter than single precision could hold: near 122 degrees neighbouring floats lie about
    // 8e-6 apart, so the position has to stay in double all the way.
    EXPECT_NEAR(p.latitude, 47.449, 1e-9);
    EXPECT_NEAR(p.longitude, -122.309, 1e-9);
}

}  // namespace
