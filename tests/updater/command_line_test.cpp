// The command-line mode of the built program on a tree as copied from a Windows machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/updater/fixture_tree.h"
#include "tests/updater/user_folders.h"

namespace {

using tavisk_test::readAll;
using tavisk_test::SimulatorTree;

struct Outcome {
    int status;
    std::string out;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

Outcome run(const std::string& args) {
    std::string command = quote(TAVISK_UPDATER_PROGRAM) + " " + args + " 2>/dev/null";
    Outcome r{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
        r.out.append(buf, n);
    }
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        sim.write("SimObjects/Airplanes/Jet_One/Aircraft.cfg",
                  SimulatorTree::fltsim(0, "Jet", "Orrimel", "J1", "Blue") +
                      SimulatorTree::fltsim(1, "Jet", "Orrimel", "J1", "Red", "panel=1"));
        sim.write("SimObjects/Airplanes/Jet_One/Panel/Panel.cfg", SimulatorTree::panelCfg(2, true));
        sim.write("SimObjects/Airplanes/Jet_One/panel.1/panel.cfg",
                  "[fltsim]\nalias=Jet_One\\Panel\n");
    }
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};
    SimulatorTree sim{dir.file("P3D")};
    std::string panel() const {
        return readAll(sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg");
    }
};

TEST_F(CommandLine, ListPrintsEveryEntry) {
    Outcome r = run("--list --sim-folder " + quote(sim.root()));
    EXPECT_EQ(r.status, 0);
    const std::string path = sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg";
    EXPECT_EQ(r.out, "Orrimel\tJ1\tBlue\t" + path + "\nOrrimel\tJ1\tRed\t" + path + "\n");
}

TEST_F(CommandLine, ListUsesTheSettingsFolder) {
    tavisk_test::writeAll(dir.file("config/PanelUpdater.cfg"),
                          "[GENERAL]\r\nP3DDir=" + sim.root() + "\r\n");
    Outcome r = run("--list");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Orrimel\tJ1\tRed\t"), std::string::npos) << r.out;
    // No folder known at all.
    std::filesystem::remove(dir.file("config/PanelUpdater.cfg"));
    r = run("--list");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, AddThenAddAgain) {
    const std::string base = "--add --sim-folder " + quote(sim.root()) +
                             " --manufacturer orrimel --model J1 --variation red --look ";
    Outcome first = run(base + "boeing");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out,
              "Tavisk Mobile Data collector gauge:\n- Correctly added to the 2D Panel.\n"
              "- Correctly added to the 3D Panel (virtual cockpit)\n");
    EXPECT_NE(panel().find("Gauge02=TaviskMobile!BoeingZADOveriz, 0, 0, 1, 1\r\n"),
              std::string::npos);
    Outcome second = run(base + "airbus");
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out,
              "Tavisk Mobile Data collector gauge:\n- Already present in the 2D panel of this "
              "aircraft.\n- Already present in the 3D panel (VC) of this aircraft.\n");
}

TEST_F(CommandLine, FailuresGiveANonZeroStatus) {
    Outcome missing = run("--add --sim-folder " + quote(sim.root()) +
                          " --manufacturer Orrimel --model J9 --variation Red --look airbus");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "Please select an aircraft.\n");

    const std::string path = sim.root() + "/SimObjects/Airplanes/Jet_One/Panel/Panel.cfg";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Outcome readOnly = run("--add --sim-folder " + quote(sim.root()) +
                           " --manufacturer Orrimel --model J1 --variation Red --look airbus");
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.out.find("could not be written"), std::string::npos) << readOnly.out;
    EXPECT_EQ(readOnly.out.find("Correctly added"), std::string::npos) << readOnly.out;

    for (const char* bad :
         {"--add --model J1", "--list --add", "--look cessna --add", "--frobnicate",
          "--add --manufacturer a --model b --variation c --look concorde"}) {
        EXPECT_EQ(run(bad).status, 2) << bad;
    }
}

}  // namespace
