// The aircraft library read from fixture simulator trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/updater/fixture_tree.h"
#include "updater/library.h"
#include "updater/log.h"
#include "updater/simulator.h"

namespace {

using tavisk_test::SimulatorTree;
using updater::AircraftEntry;

using Row = std::tuple<std::string, std::string, std::string, std::string>;

// Turns a scan result into sorted rows with the root cut off the paths, so a comparison depends
// neither on the temporary folder's name nor on the order in which the folders were read.
std::vector<Row> rows(const std::vector<AircraftEntry>& entries, const std::string& root) {
    std::vector<Row> out;
    for (const AircraftEntry& e : entries) {
        std::string path = e.panelConfigPath;
        // rfind with position 0 can match only at the start, so this checks that the path lies
        // below the root before that part is cut off.
        EXPECT_EQ(path.rfind(root, 0), 0u) << path;
        out.emplace_back(e.manufacturer, e.model, e.variation,
                         tavisk_test::comparablePath(path.substr(root.size())));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Rows of expected paths, compared as the platform compares paths.
std::vector<Row> comparable(std::vector<Row> expected) {
    // Only the path is adapted. The names keep their case, so Orrimel and ORRIMEL stay different
    // rows.
    for (Row& row : expected) {
        std::get<3>(row) = tavisk_test::comparablePath(std::get<3>(row));
    }
    // Sorted after the paths were changed, in the same way as rows does, since lower-casing on
    // Windows can alter the order.
    std::sort(expected.begin(), expected.end());
    return expected;
}

void quietLog(const char*) {}

// Unlike the dialog's fixture, this one starts with an empty tree, and each test writes the
// aircraft it needs.
class Library : public ::testing::Test {
  protected:
    void SetUp() override { updater::setLogSink(quietLog); }
    void TearDown() override { updater::setLogSink(nullptr); }
    tavisk_test::TempDir dir;
    SimulatorTree sim{dir.file("P3D")};
};

TEST(PanelFolderName, SuffixRules) {
    // The rows fix how a panel value becomes a folder suffix. Blanks are dropped and "//" starts a
    // comment; a ';' after a blank does so too, but inside a word it stays, so "a b;c//d" gives
    // "ab;c". With present false the value is ignored, and an empty suffix gives plain "panel".
    struct Case {
        const char* value;
        bool present;
        const char* folder;
    } cases[] = {
        {"1", true, "panel.1"},
        {"", true, "panel"},
        {"", false, "panel"},
        {" 1 // comment", true, "panel.1"},
        {"2 ; old panel", true, "panel.2"},
        {"a b;c//d", true, "panel.ab;c"},
        {"// only a comment", true, "panel"},
        {"x", false, "panel"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updater::panelFolderName(c.value, c.present), c.folder) << c.value;
    }
}

TEST_F(Library, SimObjectsTreeCopiedFromWindows) {
    // Names as a Windows copy has them: mixed case everywhere.
    sim.write("SimObjects/Airplanes/Jet_One/Aircraft.cfg",
              SimulatorTree::fltsim(0, "Jet One", "Orrimel", "J1", "Blue") +
                  SimulatorTree::fltsim(1, "Jet One Red", "ORRIMEL", "J1", "Red", "panel=1") +
                  SimulatorTree::fltsim(2, "Jet One VC", "Orrimel", "J1", "Green",
                                        "Panel= 2 // the VC-only panel") +
                  SimulatorTree::fltsim(3, "No Type", "Orrimel", "", "Grey") +
                  SimulatorTree::fltsim(5, "After a gap", "Orrimel", "J1", "Gap"));
    sim.write("SimObjects/Airplanes/Jet_One/Panel/Panel.cfg", SimulatorTree::panelCfg(2, true));
    sim.write("SimObjects/Airplanes/Jet_One/PANEL.1/panel.CFG", SimulatorTree::panelCfg(2, false));
    // The alias is written with a backslash and in another case than the folder on disk. It counts
    // from the Airplanes folder, so it leads to shared_panels/common below that.
    sim.write("SimObjects/Airplanes/Jet_One/panel.2/panel.cfg",
              "[fltsim]\nalias=Shared_Panels\\Common\n");
    sim.write("SimObjects/Airplanes/shared_panels/common/Panel.cfg",
              SimulatorTree::panelCfg(1, false));
    // A variation whose panel.cfg is missing, another with an empty panel value.
    sim.write("SimObjects/Rotorcraft/Heli/aircraft.cfg",
              SimulatorTree::fltsim(0, "Heli", "Vexa", "H2", "Std", "panel=9") +
                  SimulatorTree::fltsim(1, "Heli B", "Vexa", "H2", "Quoted \"B\"", "panel=") +
                  SimulatorTree::fltsim(2, "Heli C", "\"Vexa\"", "H2", "C"));
    // This file serves two Heli variations: the one with an empty panel value and the one without
    // a panel line.
    sim.write("SimObjects/Rotorcraft/Heli/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    // Not aircraft: a file among the categories, a folder without aircraft.cfg, no fltsim.0.
    sim.write("SimObjects/readme.txt", "x");
    sim.write("SimObjects/Boats/Empty/notes.txt", "x");
    // Its only section is number 1. Sections are read from 0 upwards, so nothing is found here.
    sim.write("SimObjects/Boats/Odd/aircraft.cfg", SimulatorTree::fltsim(1, "One", "A", "B", "C"));

    std::vector<AircraftEntry> entries;
    updater::scanAircraft(updater::kKindP3d, sim.root(), entries);
    // Five variations remain. "No Type" is missing because it has no ui_type, "After a gap"
    // because no section 4 comes before its 5, and the Heli's Std because panel.9 does not exist.
    // The quotes around "Vexa" are removed, while those inside Quoted "B" stay.
    std::vector<Row> expected = {
        {"ORRIMEL", "J1", "Red", "/SimObjects/Airplanes/Jet_One/PANEL.1/panel.CFG"},
        {"Orrimel", "J1", "Blue", "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg"},
        {"Orrimel", "J1", "Green", "/SimObjects/Airplanes/shared_panels/common/Panel.cfg"},
        {"Vexa", "H2", "C", "/SimObjects/Rotorcraft/Heli/panel/panel.cfg"},
        {"Vexa", "H2", "Quoted \"B\"", "/SimObjects/Rotorcraft/Heli/panel/panel.cfg"},
    };
    EXPECT_EQ(rows(entries, sim.root()), comparable(expected));
    // The aircraft folder stays that of the aircraft.cfg, even for Green, whose panel file lies in
    // the shared folder.
    for (const AircraftEntry& e : entries) {
        std::string folder = tavisk_test::comparablePath(e.aircraftFolder);
        EXPECT_TRUE(
            folder == tavisk_test::comparablePath(sim.root() + "/SimObjects/Airplanes/Jet_One") ||
            folder == tavisk_test::comparablePath(sim.root() + "/SimObjects/Rotorcraft/Heli"))
            << folder;
    }
}

TEST_F(Library, Fs2004AircraftLayout) {
    sim.write("aircraft/Prop/AIRCRAFT.CFG",
              SimulatorTree::fltsim(0, "Prop", "Kest", "P1", "Base") +
                  SimulatorTree::fltsim(1, "Prop Float", "Kest", "P1", "Float", "panel=float"));
    sim.write("aircraft/Prop/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    // For this kind the alias counts from the aircraft folder, so Prop\panel is the same panel
    // file that Base uses.
    sim.write("aircraft/Prop/panel.float/panel.cfg", "[fltsim]\nalias=Prop\\panel\n");
    // The SimObjects folder is not looked at for this kind.
    sim.write("SimObjects/Airplanes/X/aircraft.cfg", SimulatorTree::fltsim(0, "X", "X", "X", "X"));
    sim.write("SimObjects/Airplanes/X/panel/panel.cfg", SimulatorTree::panelCfg(1, false));

    std::vector<AircraftEntry> entries;
    updater::scanAircraft(updater::kKindFs2004, sim.root(), entries);
    std::vector<Row> expected = {
        {"Kest", "P1", "Base", "/aircraft/Prop/panel/panel.cfg"},
        {"Kest", "P1", "Float", "/aircraft/Prop/panel/panel.cfg"},
    };
    EXPECT_EQ(rows(entries, sim.root()), comparable(expected));

    // And the SimObjects kinds do not look at Aircraft.
    updater::scanAircraft(updater::kKindFsx, sim.root(), entries);
    // The same vector was passed again and still held the two Kest rows, so this also shows that a
    // scan replaces the entries and does not add to them.
    EXPECT_EQ(rows(entries, sim.root()),
              comparable({{"X", "X", "X", "/SimObjects/Airplanes/X/panel/panel.cfg"}}));
}

TEST_F(Library, MissingFoldersGiveAnEmptyLibrary) {
    // Starts with three blank entries so that the first scan has something to clear. An early
    // return that left the vector alone would fail the check.
    std::vector<AircraftEntry> entries(3);
    updater::scanAircraft(updater::kKindP3d, dir.file("nowhere"), entries);
    EXPECT_TRUE(entries.empty());
    updater::scanAircraft(updater::kKindFs2004, dir.file("nowhere"), entries);
    EXPECT_TRUE(entries.empty());
}

// Built with append: GCC 12's release build warns (-Wrestrict) about "V" + std::string.
std::string variationName(int n) {
    std::string name("V");
    name.append(std::to_string(n));
    return name;
}

TEST_F(Library, GrowsBeyondItsFirstCapacity) {
    // Five more than the library first makes room for, so the storage has to grow during the scan.
    const int variations = static_cast<int>(updater::kInitialLibraryCapacity) + 5;
    std::string cfg;
    // 80 bytes a section is only an estimate to save copying; the string grows if it falls short.
    cfg.reserve(static_cast<size_t>(variations) * 80);
    for (int n = 0; n < variations; ++n) {
        cfg += SimulatorTree::fltsim(n, "t", "M", "T", variationName(n));
    }
    sim.write("SimObjects/Airplanes/Many/aircraft.cfg", cfg);
    sim.write("SimObjects/Airplanes/Many/panel/panel.cfg", SimulatorTree::panelCfg(1, false));

    updater::AircraftLibrary library;
    // The storage leaves the library for the time of the scan and comes back through giveBack. The
    // count is checked only after that.
    std::vector<AircraftEntry> storage = library.takeStorage();
    updater::scanAircraft(updater::kKindP3d, sim.root(), storage);
    library.giveBack(std::move(storage));
    ASSERT_EQ(library.count(), static_cast<size_t>(variations));
    std::vector<AircraftEntry> all = library.snapshot();
    // The last entry is compared because it was added after the growth. It also shows that the
    // sections keep their order, from V0 up to the highest number.
    EXPECT_STREQ(all.back().variation, variationName(variations - 1).c_str());
}

TEST_F(Library, LongValuesAreCutAsTheirBuffers) {
    const std::string longName(150, 'm');
    sim.write("SimObjects/Airplanes/L/aircraft.cfg",
              SimulatorTree::fltsim(0, "t", longName, "T", "V"));
    sim.write("SimObjects/Airplanes/L/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    std::vector<AircraftEntry> entries;
    updater::scanAircraft(updater::kKindP3d, sim.root(), entries);
    ASSERT_EQ(entries.size(), 1u);
    // 98 of the 150 characters remain. The value is cut and the aircraft is still listed.
    EXPECT_EQ(std::string(entries[0].manufacturer), longName.substr(0, 98));
}

// Holds the scan of one tree inside its log line until the scan is told to stop.
struct Gate {
    // Everything here is static because the log sink is a plain function and cannot carry an
    // object. The mutex guards both blockedRoot and entered.
    static inline std::mutex mutex;
    static inline std::condition_variable changed;
    // While this is empty the gate is open and no line is held.
    static inline std::string blockedRoot;
    static inline int entered = 0;

    // Called with each log line of a scan. Lines that do not name the blocked root pass at once,
    // so the second scan runs at full speed. The wait releases the mutex, which lets the test read
    // the counter meanwhile.
    static void sink(const char* line) {
        std::unique_lock<std::mutex> lock(mutex);
        if (blockedRoot.empty() || std::string(line).find(blockedRoot) == std::string::npos) {
            return;
        }
        ++entered;
        changed.notify_all();
        // Each held entry waits a while; a stopped scan leaves at its next entry.
        changed.wait_for(lock, std::chrono::milliseconds(100));
    }
};

TEST_F(Library, StartingAScanStopsTheRunningOne) {
    SimulatorTree slow(dir.file("Slow"));
    // Held for 100 milliseconds each, 300 entries take about 30 seconds, so the first scan cannot
    // finish by itself before the second one starts.
    for (int i = 0; i < 300; ++i) {
        std::string a = "SimObjects/Airplanes/A" + std::to_string(i);
        slow.write(a + "/aircraft.cfg", SimulatorTree::fltsim(0, "t", "Slow", "S", "V"));
        slow.write(a + "/panel/panel.cfg", SimulatorTree::panelCfg(1, false));
    }
    sim.write("SimObjects/Airplanes/Fast/aircraft.cfg",
              SimulatorTree::fltsim(0, "t", "Fast", "F", "V"));
    sim.write("SimObjects/Airplanes/Fast/panel/panel.cfg", SimulatorTree::panelCfg(1, false));

    {
        std::lock_guard<std::mutex> lock(Gate::mutex);
        Gate::blockedRoot = slow.root();
        Gate::entered = 0;
    }
    updater::setLogSink(Gate::sink);
    updater::AircraftLibrary library;
    updater::LibraryScanner scanner;
    // Atomic because the callbacks may run on another thread than the one that reads the counters.
    std::atomic<int> slowDone{0}, fastDone{0};
    scanner.start(library, updater::kKindP3d, slow.root(), [&] { ++slowDone; });
    {
        std::unique_lock<std::mutex> lock(Gate::mutex);
        // Going on only after a line has been held makes sure that the second start meets a
        // running scan. The condition is tested first, so a notice given before this wait is not
        // lost.
        ASSERT_TRUE(Gate::changed.wait_for(lock, std::chrono::seconds(30),
                                           [] { return Gate::entered > 0; }));
    }
    EXPECT_EQ(library.count(), 0u);  // a running scan shows an empty library
    scanner.start(library, updater::kKindP3d, sim.root(), [&] { ++fastDone; });
    // Looks every 10 milliseconds, at most 3000 times, so a scan that does not finish fails the
    // checks after about 30 seconds instead of hanging the test.
    for (int i = 0; i < 3000 && fastDone.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stops the scanner before the sink is exchanged and the library is read, so no scan is still
    // writing to either.
    scanner.stop();
    updater::setLogSink(quietLog);
    {
        std::lock_guard<std::mutex> lock(Gate::mutex);
        Gate::blockedRoot.clear();
    }
    // A scan that was stopped must not report that it is done, or a caller would show its
    // unfinished result.
    EXPECT_EQ(slowDone.load(), 0);
    EXPECT_EQ(fastDone.load(), 1);
    std::vector<AircraftEntry> entries = library.snapshot();
    // A single entry shows that nothing the stopped scan had already read was mixed into the new
    // result.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].manufacturer, "Fast");
}

}  // namespace
