// Simulator kinds, their installation folders and the settings file PanelUpdater.cfg.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater {

inline constexpr int32_t kKindFs2004 = 1;
inline constexpr int32_t kKindFsx = 2;
inline constexpr int32_t kKindP3d = 3;

inline constexpr const char* kSettingsSection = "GENERAL";
inline constexpr const char* kMissing = "-NOTD-";

struct SimulatorKindInfo {
    const char* lastUsedName;  // written as "LastUsedVer"
    const char* settingsKey;   // nullptr for an unknown kind
    const char* registryKey;   // under HKEY_LOCAL_MACHINE
    const char* registryValue;
    const char* executable;  // must be present in the installation folder
    const char* dialogName;  // shown in the folder browser's title
};

// The table entry of a kind; an unknown kind gives "Unknown" and no keys.
const SimulatorKindInfo& simulatorKindInfo(int32_t kind);

// Path of PanelUpdater.cfg in the application-data folder; none when that folder is unknown.
std::optional<std::string> settingsPath();

// The kind's installation folder: the settings file first, then the registry; empty when neither
// knows it.
std::string simulatorFolder(int32_t kind);

// Writes the kind's settings key. False when there is no settings file or the write failed.
bool storeSimulatorFolder(int32_t kind, const std::string& folder);

// Writes "LastUsedVer" with the kind's name.
bool storeLastUsedKind(int32_t kind);

// Path of the kind's executable in a folder (matched ignoring case); empty for an unknown kind.
std::string simulatorExecutablePath(int32_t kind, const std::string& folder);

// A simulator found on this computer: its kind and installation folder.
struct InstalledSimulator {
    int32_t kind;
    std::string folder;
};

// Every kind whose folder, looked up as simulatorFolder does, holds the kind's executable, in the
// order of the kinds. The setup program lists these too, through the command line.
std::vector<InstalledSimulator> installedSimulators();

// The kinds whose executable is in `folder`, in the order of the kinds.
std::vector<int32_t> simulatorKindsIn(const std::string& folder);

// Why `folder` holds no simulator this updater knows, for the pilot; empty when it holds one.
std::string whyNoSimulatorIn(const std::string& folder);

// The report's line when the simulator in `folder` has no TaviskMobile.dll in its Gauges folder
// (it cannot load the gauge the aircraft now names); empty when the file is there.
std::string missingGaugeLine(const std::string& folder);

// Joins two path parts with the platform's separator.
std::string joinPath(const std::string& a, const std::string& b);

}  // namespace updater
