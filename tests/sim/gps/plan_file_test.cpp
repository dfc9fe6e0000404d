// The .pln loader: what simulators and planners write, and clear errors for what it cannot read.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "gps_fixture.h"
#include "sim/gps/plan_file.h"
#include "sim/gps/sphere.h"
#include "tests/support/build_paths.h"

namespace gpstest {
namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
  public:
    // Names the folder after the run's random seed, a counter and the running test, so two objects
    // in one process get different folders. current_test_info() is null outside a running test, so
    // a TempFolder has to be created inside a test body.
    TempFolder() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("tavisk-gps-test-" +
                 std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 std::to_string(counter++) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path_);
    }
    // Passing the error_code picks the overload that reports failure without throwing; an
    // exception leaving a destructor would end the whole test program.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Writes in binary mode so that line ends reach the disk unchanged: a text stream on Windows
    // would turn the \r\n of the CRLF cases into \r\r\n. The temporary stream closes at the end of
    // its statement, so the file is closed before the caller gets its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::path p = path_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path path() const { return path_; }

  private:
    fs::path path_;
};

const std::string kBom = "\xEF\xBB\xBF";
// The UTF-8 degree sign. It has to stand above kKsea and kSea, because globals in one file are
// initialised from top to bottom and those two are built from it.
const std::string kDeg = "\xC2\xB0";

std::string planXml(const std::string& waypoints, const std::string& extra = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SimBase.Document Type=\"AceXML\" "
           "version=\"1,0\">\n"
           "<Descr>AceXML Document</Descr>\n<FlightPlan.FlightPlan>\n<Title>KSEA to KPDX</Title>\n"
           "<Descr>TAVISK - KSEA/16L, KPDX/10R</Descr>\n<CruisingAlt>16000</CruisingAlt>\n" +
           extra + waypoints + "</FlightPlan.FlightPlan>\n</SimBase.Document>\n";
}

// Inserts its arguments as they are, without XML escaping, so inner can be ready markup. The
// element takes four lines plus those of inner.
std::string waypoint(const std::string& id, const std::string& type, const std::string& position,
                     const std::string& inner = "") {
    return "<ATCWaypoint id=\"" + id + "\">\n<ATCWaypointType>" + type +
           "</ATCWaypointType>\n<WorldPosition>" + position + "</WorldPosition>\n" + inner +
           "</ATCWaypoint>\n";
}

// 47 + 26/60 + 56.40/3600 = 47.449, and 122 + 18/60 + 33.48/3600 = 122.3093, negative for west.
// These are the values the first test expects.
const std::string kKsea = waypoint(
    "KSEA", "Airport", "N47" + kDeg + " 26' 56.40\",W122" + kDeg + " 18' 33.48\",+000433.00",
    "<ICAO><ICAOIdent>KSEA</ICAOIdent></ICAO>\n");
const std::string kSea =
    waypoint("SEA", "VOR", "N47" + kDeg + " 26' 7.44\",W122" + kDeg + " 18' 34.92\",+000000.00",
             "<ICAO><ICAORegion>K1</ICAORegion><ICAOIdent>SEA</ICAOIdent></ICAO>\n");
// Unlike the two above it has decimal degrees, an airway and no ICAO block, so it takes the other
// way through position and identifier reading.
const std::string kPdx =
    waypoint("KPDX", "Airport", "45.5887,-122.5975,+31", "<ATCAirway>V23</ATCAirway>\n");

// Changes the first occurrence. The text to replace must be present: otherwise find gives npos and
// replace throws std::out_of_range, so a case cannot run on with an unchanged plan.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

// Expects bare \n line ends; an existing \r\n would become \r\r\n.
std::string withCrlf(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

TEST(PlanFile, AcceptsWhatSimulatorsAndPlannersWrite) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string base = planXml(kKsea + kSea + kPdx);
    // All cases hold the same three waypoints, so one set of checks serves them all. The last one
    // puts a second XML declaration before the usual one, and the loader has to pass over both.
    const Case cases[] = {
        {"plain", base},
        {"bom", kBom + base},
        {"crlf", withCrlf(base)},
        {"bom-crlf", kBom + withCrlf(base)},
        {"comments",
         "<!-- saved by a planner -->\n" +
             planXml("<!-- departure -->" + kKsea + kSea + "<!-- a <tag> in a comment -->" + kPdx)},
        {"unknown-elements",
         planXml(kKsea + kSea + kPdx,
                 "<PlannerInfo version=\"2\"><Notes>x &amp; y</Notes><Empty/></PlannerInfo>\n")},
        {"single-quotes", "<?xml version='1.0'?>" + planXml(kKsea + kSea + kPdx)},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::PlanFile plan;
        std::string error;
        ASSERT_TRUE(
            sim::readPlanFile(folder.write(std::string(c.name) + ".pln", c.bytes), plan, error))
            << error;
        EXPECT_EQ(plan.title, "KSEA to KPDX");
        // The document has two <Descr> elements, one directly under the root and this one inside
        // the flight plan; the inner one has to win.
        EXPECT_EQ(plan.description, "TAVISK - KSEA/16L, KPDX/10R");
        EXPECT_EQ(plan.cruisingAltitudeFeet, 16000.0);
        // Stops the test on a wrong count, because the lines below index the vector.
        ASSERT_EQ(plan.waypoints.size(), 3u);
        const sim::PlanFileWaypoint& ksea = plan.waypoints[0];
        // A key is a kind letter, two places for the region, four blanks and then the identifier.
        // KSEA has no region, so six blanks follow the A; SEA has region K1 and so gives V, K1 and
        // four blanks.
        EXPECT_EQ(ksea.icao, "A      KSEA");
        EXPECT_EQ(ksea.ident, "KSEA");
        EXPECT_EQ(ksea.type, 1);
        EXPECT_NEAR(ksea.latitude, 47.449, 1e-9);
        EXPECT_NEAR(ksea.longitude, -122.3093, 1e-9);
        EXPECT_EQ(ksea.altitudeFeet, 433.0);
        EXPECT_EQ(plan.waypoints[1].icao, "VK1    SEA");
        EXPECT_EQ(plan.waypoints[1].type, 3);
        EXPECT_NEAR(plan.waypoints[1].latitude, 47.4354, 1e-9);
        // Identifier from the id attribute when the ICAO block is missing; decimal degrees.
        EXPECT_EQ(plan.waypoints[2].ident, "KPDX");
        EXPECT_EQ(plan.waypoints[2].airway, "V23");
        EXPECT_DOUBLE_EQ(plan.waypoints[2].latitude, 45.5887);
        EXPECT_DOUBLE_EQ(plan.waypoints[2].longitude, -122.5975);
    }
}

TEST(PlanFile, CoordinateForms) {
    struct Case {
        const char* text;
        bool latitude;
        bool ok;
        double value;
    };
    // The latitude flag decides the range (90 or 180) and the letters allowed. In the case without
    // blanks the literal is split after the degree sign, because a hex escape takes in every hex
    // digit that follows and would swallow the 27.
    const Case cases[] = {
        {"N47\xC2\xB0 27' 36.00\"", true, true, 47.46},
        {"W122\xC2\xB0 18' 0.00\"", false, true, -122.3},
        {"S0\xC2\xB0 00' 00.00\"", true, true, 0.0},
        {"N47\xB0 27' 36.00\"", true, true, 47.46},  // the single byte B0
        {"N47* 27.6'", true, true, 47.46},           // decimal minutes
        {"E2\xC2\xB0 32' 52.44\"", false, true, 2.5479},
        {"N47\xC2\xB0"
         "27'36\"",
         true, true, 47.46},  // no blanks
        {" -122.3093 ", false, true, -122.3093},
        {"47.46", true, true, 47.46},
        {"N91\xC2\xB0 00' 00.00\"", true, false, 0},  // beyond the pole
        {"E181\xC2\xB0 00' 00.00\"", false, false, 0},
        {"N47\xC2\xB0 60' 00.00\"", true, false, 0},  // 60 minutes
        {"N47\xC2\xB0 27' 60.00\"", true, false, 0},  // 60 seconds
        {"E47\xC2\xB0 27' 36.00\"", true, false, 0},  // longitude letter on a latitude
        {"N47.5\xC2\xB0 30'", true, false, 0},        // fractional degrees with minutes
        {"N", true, false, 0},
        {"", true, false, 0},
        {"95.0", true, false, 0},
        {"N47 27 36 12", true, false, 0},
        {"N47x", true, false, 0},
    };
    for (const Case& c : cases) {
        // Lies outside both ranges, so a parser that reports success without storing a value fails
        // the comparison below.
        double v = -999.0;
        EXPECT_EQ(sim::parseCoordinate(c.text, c.latitude, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(v, c.value, 1e-4) << c.text;
        }
    }
}

TEST(PlanFile, BrokenFilesNameTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // The length is given because the text holds zero bytes; without it the string would end after
    // the first three bytes.
    const std::string utf16 = std::string("\xFF\xFE<\0?\0", 6);
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"blank", " \r\n\t", "the file is empty"},
        {"utf16", utf16, "UTF-16"},
        {"text", "KSEA SEA OLM KPDX", "does not start with an XML element"},
        {"mismatch", planXml(kKsea + "<ATCWaypoint id=\"X\"><ICAO></ATCWaypoint>\n"),
         "line 13: expected </ICAO> (opened on line 13) but found </ATCWaypoint>"},
        {"truncated", planXml(kKsea).substr(0, 200), "is not closed"},
        {"comment", "<!-- never closed\n<SimBase.Document/>", "unterminated comment"},
        {"entity", planXml(kKsea, "<Notes>a &nbsp; b</Notes>\n"), "unknown entity &nbsp;"},
        {"root", "<FlightPlan.FlightPlan/>", "not <SimBase.Document>"},
        {"no-plan", "<SimBase.Document><Descr>x</Descr></SimBase.Document>",
         "no <FlightPlan.FlightPlan>"},
        {"no-waypoints", planXml(""), "the flight plan has no <ATCWaypoint>"},
        {"no-position",
         planXml(kKsea +
                 "<ATCWaypoint id=\"SEA\"><ATCWaypointType>VOR</ATCWaypointType></ATCWaypoint>\n"),
         "waypoint SEA has no <WorldPosition>"},
        {"bad-latitude",
         planXml(waypoint("SEA", "VOR", "N95" + kDeg + " 00' 00.00\",W122" + kDeg + " 18' 0.00\"")),
         "waypoint SEA: cannot read the latitude 'N95"},
        {"bad-minutes",
         planXml(waypoint("SEA", "VOR", "N47" + kDeg + " 00' 00.00\",W122" + kDeg + " 60' 0.00\"")),
         "waypoint SEA: cannot read the longitude"},
        {"one-number", planXml(waypoint("SEA", "VOR", "47.4")),
         "needs latitude,longitude[,altitude]"},
        {"bad-altitude", planXml(waypoint("SEA", "VOR", "47.4,-122.3,high")),
         "cannot read the altitude 'high'"},
        {"no-ident", planXml("<ATCWaypoint><WorldPosition>47,-122</WorldPosition></ATCWaypoint>\n"),
         "waypoint without an identifier"},
        {"cruise", replaced(planXml(kKsea), "16000", "FL330"),
         "<CruisingAlt> 'FL330' is not a number"},
        {"after-root", planXml(kKsea) + "<Extra/>",
         "unexpected text after the end of <SimBase.Document>"},
        {"attribute", "<SimBase.Document Type=AceXML></SimBase.Document>",
         "attribute value must be quoted"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write(std::string(c.name) + ".pln", c.bytes);
        sim::PlanFile plan;
        std::string error;
        EXPECT_FALSE(sim::readPlanFile(path, plan, error));
        // rfind with start position 0 can match only at the very beginning, so this checks that
        // the message starts with the path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // These two paths are not written by the loop: one was never created, the other is the folder
    // itself.
    sim::PlanFile plan;
    std::string error;
    std::string missing = (folder.path() / "missing.pln").string();
    EXPECT_FALSE(sim::readPlanFile(missing, plan, error));
    EXPECT_EQ(error, missing + ": cannot open the file");
    EXPECT_FALSE(sim::readPlanFile(folder.path().string(), plan, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
}

// The elements are never closed, so the reader has to give up on the way down, and with the depth
// message instead of the one for unclosed elements. A recursive reader without a limit could run
// out of stack here.
TEST(PlanFile, DeepNestingIsRefused) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) {
        deep += "<a>";
    }
    sim::PlanFile plan;
    std::string error;
    EXPECT_FALSE(sim::parsePlanText("<SimBase.Document>" + deep, plan, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

// Adds nothing to GpsTest; it gives these tests a suite name of their own.
class LoadPlan : public GpsTest {};

TEST_F(LoadPlan, AnExportedPlanReplacesTheModelsPlan) {
    std::string error;
    ASSERT_TRUE(
        gps->loadPlan(buildpaths::inSource("tests/sim/gps/data/exported_egll_lfpg.pln"), error))
        << error;
    EXPECT_EQ(gps->text("FlightPlanDescription"), "TAVISK - EGLL/27L, LFPG/26R");
    EXPECT_EQ(gps->title(), "EGLL to LFPG");
    // The property is in metres, hence the conversion back to feet and the small tolerance.
    EXPECT_NEAR(gps->number("FlightPlanCruisingAltitude") * sim::kFeetPerMetre, 33000.0, 1e-6);
    EXPECT_EQ(gps->number("FlightPlanWaypointsNumber"), 4.0);
    EXPECT_EQ(gps->number("FlightPlanIsActiveFlightPlan"), 1.0);
    EXPECT_EQ(gps->number("FlightPlanActiveWaypoint"), 1.0);

    // Waypoints as they stand, known to the database or not.
    sim::GpsPlanWaypoint ock = gps->planWaypoint(1);
    EXPECT_STREQ(ock.icao, "VEG    OCK");
    EXPECT_STREQ(ock.airway, "UL9");
    EXPECT_EQ(ock.type, 3);
    EXPECT_NEAR(ock.latitude, 51.305, 1e-9);
    sim::GpsPlanWaypoint tp = gps->planWaypoint(2);
    EXPECT_STREQ(tp.ident, "T/P");
    EXPECT_STREQ(tp.icao, "W      T/P");
    EXPECT_EQ(tp.type, 2);
    EXPECT_DOUBLE_EQ(tp.latitude, 50.0);
    EXPECT_DOUBLE_EQ(tp.longitude, 1.0);
    // The waypoint properties read the entry chosen by this index, so it has to be written before
    // the text is read.
    gps->setNumber("FlightPlanWaypointIndex", 3);
    EXPECT_EQ(gps->text("FlightPlanWaypointICAO"), "A      LFPG");

    sim::AircraftState start{};
    ASSERT_TRUE(gps->startPosition(start));
    // The start follows the loaded plan; with the built-in plan the latitude would be 47.449.
    EXPECT_NEAR(start.latitude, 51.4706, 1e-9);
}

TEST_F(LoadPlan, AFailedLoadKeepsThePlan) {
    TempFolder folder;
    std::string error;
    // Well-formed XML without a waypoint, so the load fails only after the document itself has
    // been read.
    std::string path = folder.write("bad.pln", planXml(""));
    EXPECT_FALSE(gps->loadPlan(path, error));
    EXPECT_NE(error.find("bad.pln"), std::string::npos);
    // Six is the size of the built-in plan, which must survive the failed load.
    EXPECT_EQ(gps->planSize(), 6u);
}

}  // namespace
}  // namespace gpstest
