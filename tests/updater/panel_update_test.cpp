// Adding the gauge line to panel.cfg: numbering, presence, backup, failures, untouched bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/updater/fixture_tree.h"
#include "updater/library.h"
#include "updater/log.h"
#include "updater/panel_update.h"
#include "updater/simulator.h"

namespace {

namespace fs = std::filesystem;
using tavisk_test::readAll;
using tavisk_test::SimulatorTree;

// Adds the gauge line to a real panel.cfg inside a temporary simulator tree and compares the
// returned message, the resulting panel text and panel.bak. A fixture test chooses its panel text,
// writePanel stores it and scans the tree into the library, and add then looks the aircraft up in
// that library and edits the file. The scan has to come first, because addGauge finds an aircraft
// only through the library it is given. Failure tests spoil the file or the backup place between
// the scan and the call.
constexpr const char* kAdded2d = "- Correctly added to the 2D Panel.\n";
constexpr const char* kAdded3d = "- Correctly added to the 3D Panel (virtual cockpit)\n";
constexpr const char* kPresent2d = "- Already present in the 2D panel of this aircraft.\n";
constexpr const char* kPresent3d = "- Already present in the 3D panel (VC) of this aircraft.\n";
// Also expected when the section exists but has no Gauge01 entry, as the window00_without_gauge01
// case shows.
constexpr const char* kNone2d = "- Not added in 2D Panel (does not exist for this aircraft)\n";
constexpr const char* kNone3d =
    "- Not added to the 3D Panel because it is not defined for this aircraft.\n";
// A report is this header, then the 2D line, then the 3D line. Most tests compare the whole text,
// so a change of wording or order in the updater has to be repeated here.
constexpr const char* kHeader = "Tavisk Mobile Data collector gauge:\n";

void quietLog(const char*) {}

// One aircraft with one variation whose panel.cfg the test writes.
class AddGauge : public ::testing::Test {
  protected:
    // Sets up the aircraft but no panel; each test supplies its own through writePanel.
    void SetUp() override {
        updater::setLogSink(quietLog);
        sim.write("SimObjects/Airplanes/Jet/Aircraft.cfg",
                  SimulatorTree::fltsim(0, "Jet", "Orrimel", "J1", "Blue"));
        // The panel is spelled with capitals here while the messages say panel.cfg, so finding it
        // must not depend on case.
        panelPath = dir.file("P3D/SimObjects/Airplanes/Jet/Panel/Panel.cfg");
        backup = dir.file("P3D/SimObjects/Airplanes/Jet/Panel/Panel.bak");
    }
    void TearDown() override { updater::setLogSink(nullptr); }

    // Must run before add: it fills the library that add searches. Its ASSERT leaves only this
    // helper, so a test carries on after a failure here.
    void writePanel(const std::string& text) {
        tavisk_test::writeAll(panelPath, text);
        // The entry vector is taken out of the library, filled by the scan and moved back; until
        // giveBack the library does not have the scanned aircraft.
        std::vector<updater::AircraftEntry> storage = library.takeStorage();
        updater::scanAircraft(updater::kKindP3d, sim.root(), storage);
        library.giveBack(std::move(storage));
        ASSERT_EQ(library.count(), 1u);
    }

    // The names differ in case from the Orrimel, J1 and Blue written by SetUp, so each call also
    // checks that the lookup ignores case. A look of 0 selects the Airbus gauge and 1 the Boeing
    // one.
    updater::AddGaugeResult add(int look = 1) {
        return updater::addGauge(library, "orrimel", "j1", "BLUE", look);
    }

    // Declared before sim, whose initializer calls dir.file; swapping the two would use dir before
    // it is constructed.
    tavisk_test::TempDir dir;
    SimulatorTree sim{dir.file("P3D")};
    updater::AircraftLibrary library;
    std::string panelPath;
    std::string backup;
};

// The two sections are numbered independently: Window00 holds Gauge00 to Gauge07 and gets Gauge08,
// while VCockpit01 holds Gauge00 and Gauge01 and gets Gauge02.
TEST_F(AddGauge, FirstFreeNumberAfterEightGaugesKeepsEveryOtherByte) {
    std::string window;
    for (int i = 0; i < 8; ++i) {
        window += "Gauge0" + std::to_string(i) + "=Other!G" + std::to_string(i) + ", 1,2\r\n";
    }
    const std::string before =
        "// Panel of the Jet\r\n[Window Titles]\r\nWindow00=Main\r\n\r\n"
        "[Window00]\r\nfile=main.bmp\r\n" +
        window +
        "\r\n; virtual cockpit below\r\n[VCockpit01]\r\nGauge00=Vc!A, "
        "0,0\r\nGauge01=Vc!B, 0,0\r\n\r\n[Sound]\r\nx=1\r\n";
    writePanel(before);

    updater::AddGaugeResult r = add(1);
    EXPECT_TRUE(r.aircraftFound);
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.message, std::string(kHeader) + kAdded2d + kAdded3d);
    const std::string line = "TaviskMobile!BoeingZADOveriz, 0, 0, 1, 1";
    // Each new line goes straight after the last gauge of its section, ahead of the blank line and
    // the comment, and ends in CRLF like its neighbours.
    const std::string expected =
        "// Panel of the Jet\r\n[Window Titles]\r\nWindow00=Main\r\n\r\n"
        "[Window00]\r\nfile=main.bmp\r\n" +
        window + "Gauge08=" + line +
        "\r\n\r\n; virtual cockpit below\r\n[VCockpit01]\r\nGauge00=Vc!A, "
        "0,0\r\nGauge01=Vc!B, 0,0\r\nGauge02=" +
        line + "\r\n\r\n[Sound]\r\nx=1\r\n";
    EXPECT_TRUE(tavisk_test::sameProfileText(readAll(panelPath), expected));
    // The backup must hold the panel as it was before either section was edited, not a state
    // between the two edits.
    EXPECT_EQ(readAll(backup), before);
}

// The second call asks for the other look, yet the gauge from the first call counts as present. So
// the panel stays as it is, and the backup still holds the text from before the first call.
TEST_F(AddGauge, TwiceInARowKeepsTheFirstBackup) {
    const std::string before = SimulatorTree::panelCfg(3, true);
    writePanel(before);
    ASSERT_TRUE(add(0).succeeded);
    const std::string afterFirst = readAll(panelPath);
    EXPECT_NE(afterFirst, before);

    updater::AddGaugeResult second = add(1);
    EXPECT_TRUE(second.succeeded);
    EXPECT_EQ(second.message, std::string(kHeader) + kPresent2d + kPresent3d);
    EXPECT_EQ(readAll(panelPath), afterFirst);
    EXPECT_EQ(readAll(backup), before);
    // The other look's gauge was not written.
    EXPECT_EQ(afterFirst.find("BoeingZADOveriz"), std::string::npos);
    EXPECT_NE(afterFirst.find("Gauge03=TaviskMobile!AirbusZADOveriz, 0, 0, 1, 1"),
              std::string::npos);
}

// A section takes the gauge only if it has a Gauge01 entry; Gauge00 alone is not enough. A section
// that is left out for this reason does not make the call fail, even when both are.
TEST_F(AddGauge, SectionsThatAreNotThere) {
    struct Case {
        const char* name;
        std::string panel;
        std::string report;
    } cases[] = {
        {"no_vcockpit", "[Window00]\nGauge00=a\nGauge01=b\n",
         std::string(kHeader) + kAdded2d + kNone3d},
        {"vcockpit_without_gauge01", "[Window00]\nGauge00=a\nGauge01=b\n[VCockpit01]\nGauge00=x\n",
         std::string(kHeader) + kAdded2d + kNone3d},
        {"window00_without_gauge01", "[Window00]\nGauge00=a\n[VCockpit01]\nGauge01=b\n",
         std::string(kHeader) + kNone2d + kAdded3d},
        {"neither", "[Window01]\nGauge01=a\n", std::string(kHeader) + kNone2d + kNone3d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave a backup behind, which would make the check for no backup in the
        // last case fail.
        fs::remove(backup);
        writePanel(c.panel);
        updater::AddGaugeResult r = add();
        EXPECT_TRUE(r.succeeded);
        EXPECT_EQ(r.message, c.report);
        if (c.report == std::string(kHeader) + kNone2d + kNone3d) {
            EXPECT_EQ(readAll(panelPath), c.panel);
            EXPECT_FALSE(fs::exists(backup)) << "nothing changed, nothing to back up";
        }
    }
}

// The lowest unused number is taken, not the highest plus one: with 01 and 02 in use the result is
// Gauge00, although its line is placed after Gauge02.
TEST_F(AddGauge, Gauge00MissingIsTheFreeNumber) {
    writePanel("[Window00]\nGauge01=a\nGauge02=b\n");
    ASSERT_TRUE(add(0).succeeded);
    EXPECT_TRUE(tavisk_test::sameProfileText(
        readAll(panelPath),
        "[Window00]\nGauge01=a\nGauge02=b\nGauge00=TaviskMobile!AirbusZADOveriz, 0, 0, 1, 1\n"));
}

// The search for an existing gauge must not stop at the first free number: Gauge02 is free in the
// first section, but ours stands at 05. Lower-case keys, other spacing in the value and the gauge
// of the other look still count as present.
TEST_F(AddGauge, OursAfterAGapCountsAsPresent) {
    const std::string panel =
        "[Window00]\nGauge00=a\nGauge01=b\ngauge05=TaviskMobile!AirbusZADOveriz, 0,0,1,1\n"
        "[VCockpit01]\nGauge01=c\nGauge07=TaviskMobile!BoeingZADOveriz, 0,0,1,1\n";
    writePanel(panel);
    updater::AddGaugeResult r = add(1);
    EXPECT_TRUE(r.succeeded);
    EXPECT_EQ(r.message, std::string(kHeader) + kPresent2d + kPresent3d);
    EXPECT_EQ(readAll(panelPath), panel);
    EXPECT_FALSE(fs::exists(backup));
}

// A backup from an earlier time is never replaced, and having one does not stop the panel from
// being changed.
TEST_F(AddGauge, ExistingBackupIsKept) {
    tavisk_test::writeAll(backup, "the original from before");
    writePanel(SimulatorTree::panelCfg(2, false));
    ASSERT_TRUE(add().succeeded);
    EXPECT_EQ(readAll(backup), "the original from before");
}

TEST_F(AddGauge, ReadOnlyPanelIsReportedAsAFailure) {
    const std::string before = SimulatorTree::panelCfg(2, true);
    writePanel(before);
    // Takes write access away after the scan, so the aircraft is found and reading works, but
    // writing fails.
    fs::permissions(panelPath, fs::perms::owner_read | fs::perms::group_read);
    updater::AddGaugeResult r = add();
    EXPECT_TRUE(r.aircraftFound);
    EXPECT_FALSE(r.succeeded);
    // Neither section may claim success when the write fails; both report the failure instead.
    EXPECT_EQ(r.message.find("Correctly added"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("- Not added to the 2D Panel: panel.cfg could not be written.\n"),
              std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find("- Not added to the 3D Panel (virtual cockpit): panel.cfg could not "
                             "be written.\n"),
              std::string::npos)
        << r.message;
    EXPECT_EQ(readAll(panelPath), before);
}

// The backup comes before any edit. When it cannot be made, both sections report that and the
// panel keeps its old text.
TEST_F(AddGauge, NoChangeWithoutABackup) {
    const std::string before = SimulatorTree::panelCfg(2, true);
    writePanel(before);
    // Something that is not a file stands where the backup must go.
    fs::create_directories(backup);
    updater::AddGaugeResult r = add();
    EXPECT_FALSE(r.succeeded);
    EXPECT_EQ(r.message,
              std::string(kHeader) +
                  "- Not added to the 2D Panel: the backup panel.bak could not be made.\n"
                  "- Not added to the 3D Panel (virtual cockpit): the backup panel.bak could not "
                  "be made.\n");
    EXPECT_EQ(readAll(panelPath), before);
}

TEST_F(AddGauge, PanelGoneSinceTheScan) {
    writePanel(SimulatorTree::panelCfg(2, true));
    // The library still lists the aircraft from the scan, so the lookup succeeds and the failure
    // comes from reading the file.
    fs::remove(panelPath);
    updater::AddGaugeResult r = add();
    EXPECT_TRUE(r.aircraftFound);
    EXPECT_FALSE(r.succeeded);
    EXPECT_NE(r.message.find("panel.cfg could not be read"), std::string::npos) << r.message;
    // A missing panel must not be created as a new file holding nothing but our gauge.
    EXPECT_FALSE(fs::exists(panelPath));
}

// All three names have to match: a wrong variation, a wrong type or empty names give the same
// answer as an empty library, and no backup is made.
TEST_F(AddGauge, UnknownAircraftOrEmptyLibrary) {
    writePanel(SimulatorTree::panelCfg(2, true));
    for (auto [m, t, v] : {std::tuple{"Orrimel", "J1", "Red"}, std::tuple{"Orrimel", "J2", "Blue"},
                           std::tuple{"", "", ""}}) {
        updater::AddGaugeResult r = updater::addGauge(library, m, t, v, 1);
        EXPECT_FALSE(r.aircraftFound);
        EXPECT_EQ(r.message, "Please select an aircraft.");
    }
    updater::AircraftLibrary empty;
    EXPECT_EQ(updater::addGauge(empty, "Orrimel", "J1", "Blue", 1).message,
              "Please select an aircraft.");
    EXPECT_FALSE(fs::exists(backup));
}

TEST(GaugeReference, ByLookSelection) {
    EXPECT_STREQ(updater::gaugeReference(0), "TaviskMobile!AirbusZADOveriz");
    EXPECT_STREQ(updater::gaugeReference(1), "TaviskMobile!BoeingZADOveriz");
    // Any look without a gauge of its own would need a case here; -1 gives a placeholder name
    // instead of null.
    EXPECT_STREQ(updater::gaugeReference(-1), "TaviskMobile!NoGaugeDefined");
    // Only the extension is replaced, whatever its case; the spelling of the folder and the file
    // name is kept.
    EXPECT_EQ(updater::backupPath("/a/Panel.CFG"), "/a/Panel.bak");
}

}  // namespace
