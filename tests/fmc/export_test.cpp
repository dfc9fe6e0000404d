// Flight plan export: the file text, the file name rules and a write that never leaves a partial
// file behind. The user's documents folder is pointed at a temporary folder.
#include "nav/plan_file.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fmc/world_fixture.h"
#include "tests/support/build_paths.h"
#include "textutil/bounded.h"

namespace fs = std::filesystem;

namespace {

// One waypoint of a test plan, in the order setPlan copies it. The icao key has fixed columns: in
// "VEG    BPK" the two characters after the type letter are the region and the ident starts at the
// eighth.
struct Point {
    const char* ident;
    const char* icao;
    double latitude;
    double longitude;
    double altitude;
    const char* airway;
};

// Replaces the plan held by the FMC. The old array is released first, so a test can call this once
// per row of a table. The new one must come from new[] because the next call frees it with
// delete[].
void setPlan(fmc::FMC& look, const std::vector<Point>& points) {
    delete[] look.planWaypoints;
    // The empty parentheses value-initialise the records, so plain fields that are not set below
    // do not hold indeterminate values.
    look.planWaypoints = new nav::PlanWaypoint[points.size()]();
    look.planCount = static_cast<uint32_t>(points.size());
    look.planCapacity = look.planCount;
    for (size_t i = 0; i < points.size(); ++i) {
        nav::PlanWaypoint& w = look.planWaypoints[i];
        textutil::copyText(w.ident, points[i].ident);
        textutil::copyText(w.icao, points[i].icao);
        w.latitude = points[i].latitude;
        w.longitude = points[i].longitude;
        w.altitude = points[i].altitude;
        textutil::copyText(w.airway, points[i].airway);
    }
    look.planActive = true;
}

// The plan behind the expected file egll_lfpg.pln; a change here needs the same change there. It
// mixes airports with an elevation, points on an airway and a point without one.
const std::vector<Point> kEgllLfpg = {
    {"EGLL", "A      EGLL", 51.4775, -0.461389, 83.0, ""},
    {"BPK", "VEG    BPK", 51.75, -0.1, 0.0, "L9"},
    {"ABB", "WLF    ABB", 50.5, 1.25, 0.0, "UN160"},
    {"CTX", "NLF    CTX", 49.5, 2.0, 0.0, ""},
    {"LFPG", "A      LFPG", 49.0097, 2.5478, 392.0, ""},
};

// Binary mode keeps CR LF as it is on disk, which the line ending checks rely on. A file that
// cannot be opened reads as an empty string, so callers notice it by its content.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits at LF and drops one CR before it, so the expected file compares equal whether it was
// checked out with LF or CR LF. A final line break adds no empty line, but an unterminated last
// line is still counted.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(line);
    }
    return out;
}

// Gives each test its own FMC and its own documents folder. The plan folder is only named here,
// not created, so tests can see whether the export creates it.
class Export : public ::testing::Test {
  protected:
    void SetUp() override {
        // The override has to be in place before a test exports, and it is held in an optional so
        // that TearDown can end it at a chosen point.
        documents = temporaryDocuments.emplace("nav-export-").path();
        fs::create_directories(documents);
        planFolder = documents / "Prepar3D v3 Files";
    }
    void TearDown() override {
        std::error_code ignored;
        // Full owner rights are put back before the temporary folder is released, so that its
        // content can be deleted. The error is ignored because some tests end without a plan
        // folder.
        fs::permissions(planFolder, fs::perms::owner_all, ignored);
        temporaryDocuments.reset();
    }
    // Lists whatever stands in the plan folder, subfolders and leftover temporaries included. A
    // missing folder gives an empty list through the error code instead of an exception. The
    // directory order is unspecified, so callers compare with at most one name.
    std::vector<std::string> planFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(planFolder, ec)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    fmctest::TestLook look;
    std::optional<fmctest::TemporaryDocuments> temporaryDocuments;
    fs::path documents;
    fs::path planFolder;
};

TEST_F(Export, WritesTheExpectedDocumentUnderTheDefaultName) {
    setPlan(look, kEgllLfpg);
    textutil::copyText(look.departureRunway, "27L");
    textutil::copyText(look.arrivalRunway, "26R");
    // Without this check a folder that already existed would hide an export that cannot create
    // one.
    ASSERT_FALSE(fs::exists(planFolder));
    ASSERT_TRUE(look.exportFlightPlan());

    fs::path written = planFolder / "TAVISK-EGLL to LFPG.pln";
    ASSERT_TRUE(fs::exists(written));
    std::string text = readFile(written);
    std::vector<std::string> actual = lines(text);
    std::vector<std::string> expected =
        lines(readFile(fs::path(buildpaths::inSource("tests/fmc/data/egll_lfpg.pln"))));
    ASSERT_FALSE(expected.empty());
    // Comparing up to the shorter length reports each differing line by its number; the size check
    // after the loop then catches missing or extra lines.
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
    }
    EXPECT_EQ(actual.size(), expected.size());
    // Every line ends in CR LF on disk.
    size_t lf = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
    // Equal counts also prove that the last line is terminated, since lines() would count it
    // without its line break too.
    EXPECT_EQ(lf, expected.size());
    EXPECT_EQ(planFiles(), std::vector<std::string>{"TAVISK-EGLL to LFPG.pln"})
        << "no temporary left";
}

TEST_F(Export, WithoutADepartureRunwayThereIsNoPositionLine) {
    setPlan(look, kEgllLfpg);
    textutil::copyText(look.arrivalRunway, "26R");
    ASSERT_TRUE(look.exportFlightPlan());
    std::string text = readFile(planFolder / "TAVISK-EGLL to LFPG.pln");
    // Only the arrival has a runway, so LFPG carries "/26R" and EGLL stands without a slash.
    EXPECT_NE(text.find("\t\t<Descr>TAVISK - EGLL, LFPG/26R</Descr>\r\n"), std::string::npos);
    EXPECT_EQ(text.find("DeparturePosition"), std::string::npos);
}

// The simulator's planner reads the file: the FMC's cruise altitude when it is above 0, else the
// plan's own, else the FMC's initial one; never 0 or below.
TEST_F(Export, CruisingAltitudeIsNeverZeroOrBelow) {
    // The row with 1000 shows that a low but positive FMC value still wins over the plan's 16000.
    // With 0 or -500 and no plan altitude, the result is 33000.
    const struct {
        int32_t fmc;
        int32_t plan;
        const char* written;
    } cases[] = {
        {35000, 16000, "35000"}, {1000, 16000, "1000"}, {-500, 16000, "16000"},
        {-5, 16000, "16000"},    {0, 16000, "16000"},   {0, 0, "33000"},
        {-500, 0, "33000"},
    };
    for (const auto& c : cases) {
        // Each row exports under the same default name, so the text read below is that row's only
        // if the export replaced the previous file.
        setPlan(look, kEgllLfpg);
        look.cruiseAltitude = c.fmc;
        look.planCruiseAltitude = c.plan;
        ASSERT_TRUE(look.exportFlightPlan());
        std::string text = readFile(planFolder / "TAVISK-EGLL to LFPG.pln");
        EXPECT_NE(text.find(std::string("\t\t<CruisingAlt>") + c.written + "</CruisingAlt>\r\n"),
                  std::string::npos)
            << c.fmc << " with the plan's " << c.plan;
        EXPECT_EQ(look.cruiseAltitude, c.fmc) << "the FMC's value is kept as entered";
    }
}

TEST_F(Export, NoActivePlanReportsNoRoute) {
    setPlan(look, kEgllLfpg);
    // The waypoints stay in place and only the flag is cleared, so the flag alone must stop the
    // export, and it must do so before the plan folder is created.
    look.planActive = false;
    EXPECT_FALSE(look.exportFlightPlan());
    EXPECT_STREQ(look.message, "NO ROUTE");
    EXPECT_FALSE(fs::exists(planFolder));
}

TEST_F(Export, DefaultNameReplacesCharactersThatCannotStandInAFileName) {
    // After a direct-to the first waypoint is the turn point.
    setPlan(look,
            {{"T/P", "", 47.4, -122.3, 0, ""}, {"KPDX", "A      KPDX", 45.59, -122.6, 0, ""}});
    ASSERT_TRUE(look.exportFlightPlan());
    EXPECT_EQ(planFiles(), std::vector<std::string>{"TAVISK-T-P to KPDX.pln"});
    std::string text = readFile(planFolder / "TAVISK-T-P to KPDX.pln");
    // Only the file name is altered: the title inside keeps the slash of T/P.
    EXPECT_NE(text.find("<Title>T/P to KPDX</Title>"), std::string::npos);
    EXPECT_NE(text.find("<ATCWaypointType>Intersection</ATCWaypointType>"), std::string::npos);
    // A waypoint without key has no region line.
    EXPECT_EQ(lines(text).size(), 37u);

    // Each character that is not allowed turns into one dash, so the length stays the same: "C*D?"
    // becomes "C-D-".
    EXPECT_EQ(nav::defaultPlanFileName("A:B", "C*D?"), "TAVISK-A-B to C-D-");
    // Only the last dot of "X.." is replaced, because it is the trailing one that a file name
    // cannot end with.
    EXPECT_EQ(nav::defaultPlanFileName("A\\B", "X.."), "TAVISK-A-B to X.-");
    // The double dash is the one after TAVISK followed by the one that replaces "<". The quote,
    // the bar and the tab give three dashes, so control characters are replaced as well.
    EXPECT_EQ(nav::defaultPlanFileName("<1>", "\"|\t"), "TAVISK--1- to ---");
}

TEST_F(Export, ScratchpadNamesTheFile) {
    setPlan(look, kEgllLfpg);
    // Text in the scratchpad takes the place of the default name, and the extension is added to
    // it.
    look.type("MY ROUTE 2");
    ASSERT_TRUE(look.exportFlightPlan());
    EXPECT_EQ(planFiles(), std::vector<std::string>{"MY ROUTE 2.pln"});
}

TEST_F(Export, ScratchpadNamesThatLeaveTheFolderOrAreInvalidFail) {
    setPlan(look, kEgllLfpg);
    // The rows cover separators and "..", forbidden characters, a trailing dot or space, control
    // characters and Windows device names. Device names are refused in either case, with an
    // extension (NUL.X) and with trailing spaces. The octal escape takes three digits, so the B
    // after \001 stays a letter of its own.
    const char* invalid[] = {"../ESCAPE", "..",     "A/B", "A\\B", "C:X",    "A..B",
                             "WHAT?",     "STAR*",  "A<B", "A>B",  "A|B",    "Q\"T",
                             "TRAIL.",    "TRAIL ", "CON", "con",  "NUL.X",  "COM1",
                             "LPT9",      "AUX  ",  "PRN", "COM0", "A\001B", "TAB\tX"};
    for (const char* name : invalid) {
        EXPECT_FALSE(nav::isValidPlanFileName(name)) << name;
        // A refused name stays in the scratchpad, so it is emptied before the next one is typed.
        look.scratchpad[0] = '\0';
        look.type(name);
        EXPECT_FALSE(look.exportFlightPlan()) << name;
    }
    EXPECT_TRUE(planFiles().empty());
    EXPECT_FALSE(fs::exists(documents / "ESCAPE.pln"));
    // Near misses of the rules above: CONSOLE only begins like a device name, COMX and LPT lack
    // the digit, COM10 has one too many. A single inner dot and a leading space are allowed.
    const char* valid[] = {"EGLL-LFPG", "CONSOLE", "COMX", "COM10", "A.B", " LEAD", "X Y Z", "LPT"};
    for (const char* name : valid) {
        EXPECT_TRUE(nav::isValidPlanFileName(name)) << name;
    }
}

TEST_F(Export, DataIndexKeyReportsTheOutcome) {
    setPlan(look, kEgllLfpg);
    // The slash makes the name invalid, so the key has to report the failure and keep the text,
    // which the user can then correct.
    look.type("ROUTE/1");
    look.lineSelect(5);
    EXPECT_STREQ(look.message, "EXPORT FAILED");
    EXPECT_STREQ(look.scratchpad, "ROUTE/1") << "a rejected entry stays";

    // Both fields are emptied by hand, so the checks after the second key press cannot pass on
    // what the first one left.
    look.message[0] = '\0';
    look.scratchpad[0] = '\0';
    look.type("ROUTE 1");
    look.lineSelect(5);
    EXPECT_STREQ(look.message, "FPLN EXPORTED");
    EXPECT_STREQ(look.scratchpad, "");
    EXPECT_TRUE(fs::exists(planFolder / "ROUTE 1.pln"));
}

TEST_F(Export, EscapesXmlSpecialCharactersInEveryText) {
    // The three points spread all five XML special characters over idents, regions and an airway.
    // In the second key the region itself is a double quote and an apostrophe.
    setPlan(look, {{"A&B", "WXY    A&B", 10, 10, 0, ""},
                   {"<Q>", "W\"'    <Q>", 11, 11, 0, "J&1"},
                   {"Z\"Z", "A      Z\"Z", 12, 12, 0, ""}});
    textutil::copyText(look.departureRunway, "0<1");
    ASSERT_TRUE(look.exportFlightPlan());
    // File name and XML follow different rules: the ampersand may stand in a file name and stays,
    // while the double quote becomes a dash.
    std::string text = readFile(planFolder / "TAVISK-A&B to Z-Z.pln");
    EXPECT_NE(text.find("<Title>A&amp;B to Z&quot;Z</Title>"), std::string::npos);
    EXPECT_NE(text.find("<Descr>TAVISK - A&amp;B/0&lt;1, Z&quot;Z</Descr>"), std::string::npos);
    EXPECT_NE(text.find("<DeparturePosition>0&lt;1</DeparturePosition>"), std::string::npos);
    EXPECT_NE(text.find("<ATCWaypoint id=\"&lt;Q&gt;\">"), std::string::npos);
    EXPECT_NE(text.find("<ATCAirway>J&amp;1</ATCAirway>"), std::string::npos);
    EXPECT_NE(text.find("<ICAORegion>&quot;&apos;</ICAORegion>"), std::string::npos);
    EXPECT_NE(text.find("<ICAOIdent>Z&quot;Z</ICAOIdent>"), std::string::npos);
    // The escaped form A&amp;B does not contain A&B, so a match here would mean that some field
    // was written without escaping.
    EXPECT_EQ(text.find("A&B"), std::string::npos);
    EXPECT_EQ(text.find("<Q>"), std::string::npos);
}

TEST_F(Export, ReplacesAnOlderFileCompletely) {
    fs::create_directories(planFolder);
    {
        std::ofstream old(planFolder / "TAVISK-EGLL to LFPG.pln", std::ios::binary);
        // The old content is much longer than the plan, so writing over it without truncating
        // would leave a tail of x behind. The enclosing block closes the stream before the export
        // starts.
        old << std::string(20000, 'x');
    }
    setPlan(look, kEgllLfpg);
    ASSERT_TRUE(look.exportFlightPlan());
    std::string text = readFile(planFolder / "TAVISK-EGLL to LFPG.pln");
    EXPECT_EQ(text.find('x' + std::string(10, 'x')), std::string::npos);
    // The closing tag has 19 characters and CR LF adds 2, so finding it 21 bytes before the end
    // means that nothing follows it.
    EXPECT_EQ(text.rfind("</SimBase.Document>\r\n"), text.size() - 21);
}

TEST_F(Export, AFailedWriteReportsFailureAndLeavesNothingPartial) {
    setPlan(look, kEgllLfpg);
    // The target name is taken by a folder: the rename over it fails.
    fs::create_directories(planFolder / "TAVISK-EGLL to LFPG.pln" / "inside");
    EXPECT_FALSE(look.exportFlightPlan());
    EXPECT_TRUE(fs::is_directory(planFolder / "TAVISK-EGLL to LFPG.pln" / "inside"));
    // The one name listed is the folder that blocks the target, so the temporary file was removed
    // after the failed rename.
    EXPECT_EQ(planFiles(), std::vector<std::string>{"TAVISK-EGLL to LFPG.pln"});

    // The plan folder's place is taken by a file.
    fs::remove_all(planFolder);
    { std::ofstream blocker(planFolder); }
    // A regular file bears the plan folder's name, so the folder cannot be created. The export
    // must report that and leave the file alone.
    EXPECT_FALSE(look.exportFlightPlan());
    EXPECT_TRUE(fs::is_regular_file(planFolder));
}

#ifndef _WIN32
// A write that fails part way needs a file size limit, which only POSIX has.
TEST_F(Export, AWriteErrorKeepsTheOlderFile) {
    fs::create_directories(planFolder);
    fs::path target = planFolder / "KEEP.pln";
    {
        std::ofstream old(target, std::ios::binary);
        old << "old plan";
    }
    // A file size limit makes the write fail part way (EFBIG instead of the signal).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The previous handler is kept because signal handling belongs to the whole process and must
    // be put back for the tests that follow.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the saved value can be restored
    // without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes against a limit of 4096 make the write stop part way, after some data may have
    // reached the disk.
    bool written = nav::writeFileReplacing(target.string(), std::string(100000, 'x'));
    // The limit applies to the whole process, so it is lifted before any check can write a report.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    // The old text can only survive if the new content goes to another file first and takes over
    // the name after a complete write.
    EXPECT_EQ(readFile(target), "old plan");
    EXPECT_EQ(planFiles(), std::vector<std::string>{"KEEP.pln"});
}
#endif

TEST_F(Export, WithoutADocumentsFolderNothingIsWritten) {
    setPlan(look, kEgllLfpg);
    {
        // The override lasts for this block only. The fixture's folder is checked afterwards, to
        // show that nothing was written there either.
        testsupport::DocumentsFolder none("");
        EXPECT_FALSE(look.exportFlightPlan());
    }
    EXPECT_FALSE(fs::exists(planFolder));
}

// A user whose name is outside ASCII, as in C:\Users\Jos\u00e9\Documents: the plan goes into that
// very folder, not into one named by a mangled copy of the name.
TEST(ExportUserName, PlanGoesIntoADocumentsFolderWhoseNameIsNotAscii) {
    const fs::path user(u8"Jos\u00e9");
    // The documents folder lies two levels below the temporary root, inside the user's folder, so
    // the non-ASCII name is in the middle of the path.
    fmctest::TemporaryDocuments documents("nav-export-user-", user / "Documents");
    fs::create_directories(documents.path());
    fmctest::TestLook look;
    setPlan(look, kEgllLfpg);
    ASSERT_TRUE(look.exportFlightPlan()) << look.message;

    fs::path file = documents.path() / "Prepar3D v3 Files" / "TAVISK-EGLL to LFPG.pln";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(readFile(file).rfind("</SimBase.Document>\r\n"), readFile(file).size() - 21);
    std::vector<fs::path> besideTheUser;
    // Going up twice from Documents leads to the folder that holds the user's folder. A path
    // converted wrongly on the way would have created a second entry beside it.
    for (const auto& entry : fs::directory_iterator(documents.path().parent_path().parent_path())) {
        besideTheUser.push_back(entry.path().filename());
    }
    EXPECT_EQ(besideTheUser, std::vector<fs::path>{user});
}

}  // namespace
