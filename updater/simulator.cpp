/*
 * Knows where each simulator kind is installed and how to recognise it. A table indexed by kind
 * supplies the settings key, registry value and program name that the functions work from. Folder
 * lookups try PanelUpdater.cfg before the registry, and a folder counts as a simulator's when the
 * kind's program is in it. The settings path is worked out afresh on each call, so no state is
 * kept between calls.
 */
#include "updater/simulator.h"

#include <cstring>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "platform/registry.h"

namespace updater {

namespace {

// Indexed directly by kind, so the rows must stay in the order of the kKind constants. Row 0
// stands for unknown kinds; its null pointers are what the functions below test before using a key
// or program name.
constexpr SimulatorKindInfo kKinds[] = {
    {"Unknown", nullptr, nullptr, nullptr, nullptr, ""},
    {"fs9", "fs9Dir", "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\9.0", "EXE Path",
     "fs9.exe", "FS2004"},
    {"FSX", "FSXDir", "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0", "SetupPath",
     "fsx.exe", "FSX"},
    {"P3D", "P3DDir", "SOFTWARE\\Lockheed Martin\\Prepar3D v3", "SetupPath", "Prepar3D.exe", "P3D"},
};

constexpr size_t kFolderBuffer = 260;

}  // namespace

// Kinds outside 1 to 3, such as -1 or 4, get row 0, so the table is not read out of bounds. The
// reference is to static data and stays valid.
const SimulatorKindInfo& simulatorKindInfo(int32_t kind) {
    if (kind >= kKindFs2004 && kind <= kKindP3d) {
        return kKinds[kind];
    }
    return kKinds[0];
}

std::string joinPath(const std::string& a, const std::string& b) {
    std::string path = a;
    const char sep = platform::pathSeparator();
    // Either slash counts as an ending, so "C:/Sim/" and "fsx.exe" join without a doubled
    // separator. An empty first part adds none, which leaves the second part as it is.
    if (!path.empty() && path.back() != sep && path.back() != '/' && path.back() != '\\') {
        path += sep;
    }
    path += b;
    return path;
}

std::optional<std::string> settingsPath() {
    std::string folder = platform::applicationDataFolder();
    if (folder.empty()) {
        return std::nullopt;
    }
    return joinPath(folder, "PanelUpdater.cfg");
}

std::string simulatorFolder(int32_t kind) {
    std::optional<std::string> settings = settingsPath();
    const SimulatorKindInfo& info = simulatorKindInfo(kind);
    if (!settings || info.settingsKey == nullptr) {
        return {};
    }
    char folder[kFolderBuffer];
    platform::readProfileString(settings->c_str(), kSettingsSection, info.settingsKey, kMissing,
                                folder, sizeof folder);
    // kMissing is the default for an absent key, which tells it apart from a key stored empty. An
    // empty stored value is returned as it is and the registry is not asked.
    if (std::strcmp(folder, kMissing) != 0) {
        return folder;
    }
    if (platform::readRegistryString(platform::RegistryRoot::LocalMachine, info.registryKey,
                                     info.registryValue, folder, sizeof folder)) {
        return folder;
    }
    return {};
}

// An unknown kind has no settings key, so nothing is written for it.
bool storeSimulatorFolder(int32_t kind, const std::string& folder) {
    std::optional<std::string> settings = settingsPath();
    const SimulatorKindInfo& info = simulatorKindInfo(kind);
    if (!settings || info.settingsKey == nullptr) {
        return false;
    }
    return platform::writeProfileString(settings->c_str(), kSettingsSection, info.settingsKey,
                                        folder.c_str());
}

bool storeLastUsedKind(int32_t kind) {
    std::optional<std::string> settings = settingsPath();
    if (!settings) {
        return false;
    }
    return platform::writeProfileString(settings->c_str(), kSettingsSection, "LastUsedVer",
                                        simulatorKindInfo(kind).lastUsedName);
}

std::vector<InstalledSimulator> installedSimulators() {
    std::vector<InstalledSimulator> found;
    for (int32_t kind = kKindFs2004; kind <= kKindP3d; ++kind) {
        std::string folder = simulatorFolder(kind);
        // A key left behind by an uninstalled simulator names a folder without its program.
        if (!folder.empty() && platform::fileExists(simulatorExecutablePath(kind, folder))) {
            found.push_back({kind, folder});
        }
    }
    return found;
}

std::vector<int32_t> simulatorKindsIn(const std::string& folder) {
    std::vector<int32_t> kinds;
    for (int32_t kind = kKindFs2004; kind <= kKindP3d; ++kind) {
        if (platform::fileExists(simulatorExecutablePath(kind, folder))) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

// The missing folder is tested first so that the pilot gets the more exact reason.
std::string whyNoSimulatorIn(const std::string& folder) {
    if (!platform::folderExists(folder)) {
        return "The simulator folder does not exist: " + folder;
    }
    if (!simulatorKindsIn(folder).empty()) {
        return {};
    }
    std::string programs;
    for (int32_t kind = kKindFs2004; kind <= kKindP3d; ++kind) {
        // The kinds in this range all have a program name, so the pointer is not null. The result
        // reads "fs9.exe, fsx.exe, Prepar3D.exe".
        programs += std::string(programs.empty() ? "" : ", ") + simulatorKindInfo(kind).executable;
    }
    return "No simulator the panel updater knows is in " + folder + ": none of " + programs +
           " is there.";
}

std::string missingGaugeLine(const std::string& folder) {
    const std::string gauges = joinPath(folder, "Gauges");
    if (platform::fileExists(joinPath(gauges, "TaviskMobile.dll"))) {
        return {};
    }
    // Ends with a line break and starts with a dash because it is appended to the report as one
    // more entry.
    return "- TaviskMobile.dll is not in " + gauges +
           ": the simulator cannot load the gauge. Run the setup program again, or copy it "
           "there.\n";
}

std::string simulatorExecutablePath(int32_t kind, const std::string& folder) {
    const SimulatorKindInfo& info = simulatorKindInfo(kind);
    if (info.executable == nullptr) {
        return {};
    }
    return joinPath(folder, info.executable);
}

}  // namespace updater
