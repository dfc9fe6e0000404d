// Where the simulator folder comes from: PanelUpdater.cfg first, then the registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/updater/fixture_tree.h"
#include "tests/updater/user_folders.h"
#include "updater/simulator.h"

namespace {

using platform::RegistryRoot;
using tavisk_test::readAll;
using tavisk_test::writeAll;

class Settings : public ::testing::Test {
  protected:
    tavisk_test::TempDir dir;
    tavisk_test::UserFolders user{dir};

    std::string settingsFile() const { return user.settingsFile(); }
};

TEST_F(Settings, PathIsInTheApplicationDataFolder) {
    ASSERT_TRUE(updater::settingsPath().has_value());
    EXPECT_EQ(*updater::settingsPath(), settingsFile());
}

TEST_F(Settings, SettingsFileWinsOverTheRegistry) {
    user.registry.setString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v3",
                            "SetupPath", "/from/registry");
    user.registry.setString(RegistryRoot::LocalMachine,
                            "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                            "EXE Path", "/fs9/registry");
    EXPECT_EQ(updater::simulatorFolder(updater::kKindP3d), "/from/registry");
    EXPECT_EQ(updater::simulatorFolder(updater::kKindFs2004), "/fs9/registry");
    EXPECT_EQ(updater::simulatorFolder(updater::kKindFsx), "");

    writeAll(settingsFile(), "[General]\r\nP3DDir=/from/settings\r\nFSXDir=-NOTD-\r\n");
    EXPECT_EQ(updater::simulatorFolder(updater::kKindP3d), "/from/settings");
    // A value that is literally the missing marker counts as missing.
    EXPECT_EQ(updater::simulatorFolder(updater::kKindFsx), "");
    EXPECT_EQ(updater::simulatorFolder(updater::kKindFs2004), "/fs9/registry");
}

TEST_F(Settings, StoreWritesTheKindsKeyAndLastUsedVer) {
    writeAll(settingsFile(), "; kept\r\n[GENERAL]\r\nFSXDir=/fsx\r\n");
    ASSERT_TRUE(updater::storeSimulatorFolder(updater::kKindP3d, "/p3d"));
    ASSERT_TRUE(updater::storeLastUsedKind(updater::kKindP3d));
    EXPECT_EQ(readAll(settingsFile()),
              "; kept\r\n[GENERAL]\r\nFSXDir=/fsx\r\nP3DDir=/p3d\r\nLastUsedVer=P3D\r\n");
    ASSERT_TRUE(updater::storeLastUsedKind(updater::kKindFs2004));
    ASSERT_TRUE(updater::storeLastUsedKind(7));
    EXPECT_NE(readAll(settingsFile()).find("LastUsedVer=Unknown\r\n"), std::string::npos);
    EXPECT_EQ(updater::simulatorFolder(updater::kKindP3d), "/p3d");
    // An unknown kind has no key to store or read.
    EXPECT_FALSE(updater::storeSimulatorFolder(0, "/x"));
    EXPECT_EQ(updater::simulatorFolder(0), "");
}

#ifndef _WIN32
// Only POSIX can take the folder away: the Windows shell always has its default place.
TEST_F(Settings, WithoutApplicationDataNothingIsReadOrWritten) {
    user.registry.setString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v3",
                            "SetupPath", "/r");
    user.noApplicationData();
    EXPECT_FALSE(updater::settingsPath().has_value());
    // The registry is not consulted either.
    EXPECT_EQ(updater::simulatorFolder(updater::kKindP3d), "");
    EXPECT_FALSE(updater::storeSimulatorFolder(updater::kKindP3d, "/p3d"));
}
#endif

// What the setup program offers: the kinds whose folder holds their program, found as the
// dialog finds its folder. The registry values are in the 32-bit view only on Windows.
TEST_F(Settings, InstalledSimulatorsAreTheKindsWhoseFolderHoldsTheirProgram) {
    const std::string fs9 = dir.file("FS9");
    const std::string fsx = dir.file("FSX");
    const std::string stale = dir.file("Uninstalled P3D");
    writeAll(fs9 + "/FS9.EXE", "");  // names match ignoring case
    writeAll(fsx + "/fsx.exe", "");
    std::filesystem::create_directories(stale);
    user.registry.setString(RegistryRoot::LocalMachine,
                            "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0",
                            "EXE Path", fs9);
    user.registry.setString(RegistryRoot::LocalMachine, "SOFTWARE\\Lockheed Martin\\Prepar3D v3",
                            "SetupPath", stale);
    writeAll(settingsFile(), "[GENERAL]\r\nFSXDir=" + fsx + "\r\n");

    std::vector<updater::InstalledSimulator> found = updater::installedSimulators();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, updater::kKindFs2004);
    EXPECT_EQ(found[0].folder, fs9);
    EXPECT_EQ(found[1].kind, updater::kKindFsx);
    EXPECT_EQ(found[1].folder, fsx);

    EXPECT_EQ(updater::simulatorKindsIn(fsx), std::vector<int32_t>{updater::kKindFsx});
    EXPECT_TRUE(updater::simulatorKindsIn(stale).empty());
    // The settings file's folder wins, also when it is the wrong one.
    writeAll(settingsFile(), "[GENERAL]\r\nFS9Dir=" + stale + "\r\n");
    EXPECT_TRUE(updater::installedSimulators().empty());
}

TEST(SimulatorKinds, Table) {
    struct Case {
        int kind;
        const char* lastUsed;
        const char* exe;
        const char* dialogName;
    } cases[] = {{1, "fs9", "fs9.exe", "FS2004"},
                 {2, "FSX", "fsx.exe", "FSX"},
                 {3, "P3D", "Prepar3D.exe", "P3D"}};
    for (const Case& c : cases) {
        const updater::SimulatorKindInfo& info = updater::simulatorKindInfo(c.kind);
        EXPECT_STREQ(info.lastUsedName, c.lastUsed);
        EXPECT_STREQ(info.executable, c.exe);
        EXPECT_STREQ(info.dialogName, c.dialogName);
    }
    EXPECT_STREQ(updater::simulatorKindInfo(4).lastUsedName, "Unknown");
    EXPECT_EQ(updater::simulatorKindInfo(0).settingsKey, nullptr);
}

}  // namespace
