// The command-line mode of the built program on a tree as copied from a Windows machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tavisk_version.h"
#include "tests/support/build_paths.h"
#include "tests/support/system.h"
#include "tests/updater/fixture_tree.h"
#include "tests/updater/user_folders.h"

namespace {

using tavisk_test::readAll;
using tavisk_test::SimulatorTree;

// What one run of the program left behind: its exit status, standard output and standard error,
// both texts with plain line feeds.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the updater to its end. The counter gives each call its own error file, so with token 77
// the third call writes updater_stderr_77_3.txt.
Outcome run(const std::vector<std::string>& args) {
    static int runs = 0;
    // Named by this run of the suite too: the same suite of another build may run beside it.
    static const std::string token = std::to_string(std::random_device{}());
    std::string errors =
        ::testing::TempDir() + "updater_stderr_" + token + "_" + std::to_string(++runs) + ".txt";
    testsupport::ChildProcess program(buildpaths::updaterProgram, args, errors);
    // finish() has to come first: the exit status is known and the error file complete only after
    // the program has ended.
    Outcome r{-1, testsupport::withLineFeeds(program.finish()), {}};
    r.status = program.status();
    r.err = testsupport::withLineFeeds(readAll(errors));
    std::error_code ignored;
    // A file that can't be removed is left behind without failing the test.
    std::filesystem::remove(errors, ignored);
    return r;
}

// --list output with its panel.cfg paths as the platform compares paths.
std::string comparableList(const std::string& out) {
    // Passes just the text after the last tab of each line through comparablePath, leaving
    // manufacturer, model and variation as printed, so a difference of case in those still fails a
    // test.
    std::string result;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // For a last line without a line feed, end is npos and substr takes the rest of the text.
        std::string line = out.substr(start, end - start);
        size_t tab = line.rfind('\t');
        // Without a tab, rfind gives npos and npos + 1 is 0, so the whole line is treated as a
        // path. A line feed is added in any case.
        result +=
            line.substr(0, tab + 1) + tavisk_test::comparablePath(line.substr(tab + 1)) + "\n";
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return result;
}

// A simulator tree with one aircraft in two variations, made anew for each test. The program runs
// as a separate process, so the tests see its work through its output and the files in this tree.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // Blue names no panel and uses the folder Panel. Red has panel=1 and so uses panel.1,
        // whose file is an alias back to Jet_One\Panel; both variations therefore end at the same
        // Panel.cfg.
        sim.write("SimObjects/Airplanes/Jet_One/Aircraft.cfg",
                  SimulatorTree::fltsim(0, "Jet", "Orrimel", "J1", "Blue") +
                      SimulatorTree::fltsim(1, "Jet", "Orrimel", "J1", "Red", "panel=1"));
        sim.write("SimObjects/Airplanes/Jet_One/Panel/Panel.cfg", SimulatorTree::panelCfg(2, true));
        sim.write("SimObjects/Airplanes/Jet_One/panel.1/panel.cfg",
                  "[fltsim]\nalias=Jet_One\\Panel\n");
    }
    // Must stay ahead of user and sim, which are built from it and destroyed before it.
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};
    SimulatorTree sim{dir.file("P3D")};
    // Reads the file at each call, so it shows what the last run wrote.
    std::string panel() const {
        return readAll(sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg");
    }
};

// Both rows are expected with the same path, which shows that the alias of the Red panel was
// followed. Only the listing may be on standard output; the progress is looked for in the error
// text.
TEST_F(CommandLine, ListPrintsEveryEntryAndTheProgressOnStandardError) {
    Outcome r = run({"--list", "--sim-folder", sim.root()});
    EXPECT_EQ(r.status, 0);
    const std::string path = sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg";
    EXPECT_EQ(comparableList(r.out),
              comparableList("Orrimel\tJ1\tBlue\t" + path + "\nOrrimel\tJ1\tRed\t" + path + "\n"));
    // The scan says where it looks, as the dialog's log does, on every platform.
    EXPECT_NE(r.err.find("Searching aircraft.cfg in " + sim.root()), std::string::npos) << r.err;
    // The line feed ties the match to a line that ends with the aircraft's folder.
    EXPECT_NE(r.err.find("Jet_One\n"), std::string::npos) << r.err;
}

TEST_F(CommandLine, ListUsesTheSettingsFolder) {
    // The folder comes from P3DDir here, since no --sim-folder is passed. Without this file the
    // same command must fail with status 1 and print nothing on standard output.
    tavisk_test::writeAll(user.settingsFile(), "[GENERAL]\r\nP3DDir=" + sim.root() + "\r\n");
    Outcome r = run({"--list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Orrimel\tJ1\tRed\t"), std::string::npos) << r.out;
    // No folder known at all.
    std::filesystem::remove(user.settingsFile());
    r = run({"--list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

// A folder that is not there is an error that names it; one without aircraft is said so.
TEST_F(CommandLine, ListNamesAMissingFolderAndSaysWhenThereAreNoAircraft) {
    // The path is named but never created.
    const std::string missing = dir.file("NoSuchSimulator");
    Outcome r = run({"--list", "--sim-folder", missing});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("The simulator folder does not exist: " + missing), std::string::npos)
        << r.err;

    const std::string empty = dir.file("EmptySimulator");
    // The folder for aircraft exists but is empty, which counts as success: status 0, an empty
    // listing and a note on standard error.
    std::filesystem::create_directories(empty + "/SimObjects/Airplanes");
    r = run({"--list", "--sim-folder", empty});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("No aircraft found in " + empty), std::string::npos) << r.err;
}

TEST_F(CommandLine, AddThenAddAgain) {
    // Manufacturer and variation are in lower case while Aircraft.cfg has "Orrimel" and "Red", so
    // the test also needs names to match without regard to case. --look stands last because
    // withLook appends its value.
    const std::vector<std::string> base = {"--add",   "--sim-folder", sim.root(), "--manufacturer",
                                           "orrimel", "--model",      "J1",       "--variation",
                                           "red",     "--look"};
    auto withLook = [&](const char* look) {
        std::vector<std::string> args = base;
        args.push_back(look);
        return args;
    };
#ifdef _WIN32
    // The report prints this folder with the platform's own separator, and the expected text is
    // compared exactly.
    const std::string gauges = sim.root() + "\\Gauges";
#else
    const std::string gauges = sim.root() + "/Gauges";
#endif
    // A simulator without the gauge file: the report says so under the designed lines.
    Outcome first = run(withLook("boeing"));
    // A missing gauge file is reported but is no failure, as the panel itself was changed.
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out,
              "Tavisk Mobile Data collector gauge:\n- Correctly added to the 2D Panel.\n"
              "- Correctly added to the 3D Panel (virtual cockpit)\n- TaviskMobile.dll is not in " +
                  gauges +
                  ": the simulator cannot load the gauge. Run the setup program again, or copy "
                  "it there.\n");
    // The panel file keeps Windows line ends on every platform, so CR LF is part of the text
    // looked for.
    EXPECT_NE(panel().find("Gauge02=TaviskMobile!BoeingZADOveriz, 0, 0, 1, 1\r\n"),
              std::string::npos);
    // An empty file is enough to end the warning. Its folder and extension are in another case
    // than in the report, so the lookup has to ignore case on POSIX too.
    sim.write("GAUGES/TaviskMobile.DLL", "");
    // Another look than in the first run, yet the gauge counts as already present: the answer does
    // not depend on which look was added.
    Outcome second = run(withLook("airbus"));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out,
              "Tavisk Mobile Data collector gauge:\n- Already present in the 2D panel of this "
              "aircraft.\n- Already present in the 3D panel (VC) of this aircraft.\n");
}

// The listing as the setup program reads it. Windows: UTF-16 with its mark on a pipe, which the
// setup's program runner recognises (UTF-8 would reach it in the Windows code page).
std::string listing(const std::string& out) {
#ifdef _WIN32
    // A failed run prints nothing, not even the mark, and is handed back as it is.
    if (out.empty()) {
        return out;
    }
    if (out.rfind("\xFF\xFE", 0) != 0) {
        // Spoils the text on purpose, so that a listing without the mark fails the comparison and
        // the failure says why.
        return "(no UTF-16 mark) " + out;
    }
    std::string text = tavisk_test::profileText(out);
    // In UTF-16 the bytes are 0D 00 0A 00, with CR and LF not side by side, so the pairs are taken
    // out here, after profileText. Once the CR is erased, at stands on the LF and the search goes
    // on from there.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
#else
    return out;
#endif
}

// The listing the setup program reads: browser name and folder, tab-separated, a folder without
// separators at its end; a simulator key is read in the 32-bit view (on Windows).
TEST_F(CommandLine, SimulatorsListsTheInstalledOnesAndChecksAGivenFolder) {
    // The presence of a known program file makes the folder a simulator; its content does not
    // matter.
    sim.write("Prepar3D.exe", "");
#ifdef _WIN32
    const std::string separator = "\\";
#else
    const std::string separator = "/";
#endif
    // As installers write it, with a separator at the end.
    user.registry.setString(platform::RegistryRoot::LocalMachine,
                            "SOFTWARE\\Lockheed Martin\\Prepar3D v3", "SetupPath",
                            sim.root() + separator);
    Outcome r = run({"--simulators"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The registry value ends with a separator and the expected folder does not, so this also
    // checks that it was cut off.
    EXPECT_EQ(listing(r.out), "P3D\t" + sim.root() + "\n");

    // The P3D entry is still in the registry, but a folder given on the command line replaces the
    // search: FSX alone is listed.
    const std::string fsx = dir.file("FSX");
    tavisk_test::writeAll(fsx + "/FSX.exe", "");
    r = run({"--simulators", "--sim-folder", fsx});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listing(r.out), "FSX\t" + fsx + "\n");

    // A folder that exists without a simulator program and one that does not exist both give
    // status 1, with different messages.
    const std::string notASimulator = dir.file("Downloads");
    std::filesystem::create_directories(notASimulator);
    r = run({"--simulators", "--sim-folder", notASimulator});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("none of fs9.exe, fsx.exe, Prepar3D.exe is there"), std::string::npos)
        << r.err;
    r = run({"--simulators", "--sim-folder", dir.file("Missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The simulator folder does not exist"), std::string::npos) << r.err;

    // Takes the P3D entry away again, so that the search finds no simulator at all.
    user.registry.clear();
    r = run({"--simulators"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("No simulator the panel updater knows is installed."), std::string::npos)
        << r.err;
}

TEST_F(CommandLine, VersionIsTheProjects) {
    Outcome r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TaviskMobilePanelUpdater " TAVISK_VERSION_TEXT "\n");
    // Combining --version with a command is a usage error, status 2.
    EXPECT_EQ(run({"--version", "--list"}).status, 2);
}

TEST_F(CommandLine, FailuresGiveANonZeroStatus) {
    // The tree has no model J9. The message goes to standard output, where the report of a
    // successful run also stands.
    Outcome missing = run({"--add", "--sim-folder", sim.root(), "--manufacturer", "Orrimel",
                           "--model", "J9", "--variation", "Red", "--look", "airbus"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Please select an aircraft.\n");

    const std::string path = sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg";
    // Replaces the permissions with reading alone, so the program can find and read the panel but
    // not write it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Outcome readOnly = run({"--add", "--sim-folder", sim.root(), "--manufacturer", "Orrimel",
                            "--model", "J1", "--variation", "Red", "--look", "airbus"});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.out.find("could not be written"), std::string::npos) << readOnly.out;
    // The report must not claim success for a panel that was not changed.
    EXPECT_EQ(readOnly.out.find("Correctly added"), std::string::npos) << readOnly.out;

    // Usage errors give 2, where a valid command that fails gives 1. The cases are missing
    // options, two commands at once, an unknown look ahead of its command, an unknown option, and
    // a command complete but for an unknown look.
    const std::vector<std::vector<std::string>> bad = {
        {"--add", "--model", "J1"},
        {"--list", "--add"},
        {"--look", "cessna", "--add"},
        {"--frobnicate"},
        {"--add", "--manufacturer", "a", "--model", "b", "--variation", "c", "--look", "concorde"}};
    for (const std::vector<std::string>& args : bad) {
        // The number of arguments tells apart the two cases that start with --add, one with 3 and
        // one with 9.
        EXPECT_EQ(run(args).status, 2) << args[0] << " " << args.size();
    }
}

}  // namespace
