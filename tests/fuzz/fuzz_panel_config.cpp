// Aircraft configuration and panel.cfg parsing, and the gauge-line update, on texts in memory.
// Input: an aircraft.cfg text, a NUL, then a panel.cfg text, as the one aircraft of a simulator
// folder whose only panel is <aircraft>/panel/panel.cfg. The aircraft.cfg is read as a scan reads
// it (its variations, their panel folders, a panel's alias); the gauge is added to each
// variation found, once per look, both sections' presence read before any change as the
// dialog's button does; adding the same look again must change no byte of the panel text.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "updater/library.h"
#include "updater/panel_update.h"

namespace {

const char* const kAircraftRoot = "/sim/SimObjects/Airplanes";
const char* const kAircraftFolder = "/sim/SimObjects/Airplanes/Fuzz";

// A path as a scan of a tree made on Windows compares it: either separator, names ignoring case.
std::string comparable(std::string path) {
    for (char& c : path) {
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::filesystem::path(path).lexically_normal().generic_string();
}

// The one panel.cfg of the folder, in memory.
class MemoryPanels : public updater::PanelFiles {
  public:
    explicit MemoryPanels(const platform::ProfileFile& panel)
        : panelPath(std::string(kAircraftFolder) + "/panel/panel.cfg"),
          key(comparable(panelPath)),
          panelsAlias(updater::panelAlias(panel)) {}

    const std::optional<std::string>& existing(const std::string& formed) override {
        return comparable(formed) == key ? found : none;
    }
    const std::optional<std::string>& alias(const std::string&) override { return panelsAlias; }

    const std::string panelPath;

  private:
    const std::string key;
    const std::optional<std::string> found{panelPath};
    const std::optional<std::string> none;
    const std::optional<std::string> panelsAlias;
};

// The gauge of a look added to every section of the panel text that had gauges before.
std::string addGauge(const std::string& text, int look) {
    platform::ProfileFile before;
    before.parse(text);
    std::string ignored;
    std::string updated = text;
    for (const char* section : {"Window00", "VCockpit01"}) {
        if (!before.get(section, "Gauge01", ignored)) {
            continue;
        }
        platform::ProfileFile now;
        now.parse(updated);
        const updater::GaugeSlot slot = updater::gaugeSlot(now, section);
        if (!slot.present) {
            updated =
                platform::setProfileValue(updated, section, slot.key,
                                          updater::gaugeLine(updater::gaugeReference(look)), "\n");
        }
    }
    return updated;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t nul = input.find('\0');
    std::string_view aircraftText = input.substr(0, nul);
    std::string panelText(nul == std::string_view::npos ? "" : input.substr(nul + 1));

    platform::ProfileFile aircraft;
    aircraft.parse(aircraftText);
    platform::ProfileFile panel;
    panel.parse(panelText);
    MemoryPanels panels(panel);
    std::vector<updater::AircraftEntry> found;
    updater::readAircraftConfig(aircraft, kAircraftFolder, kAircraftRoot, panels, found);

    // A few variations: each may share the one panel file.
    if (found.size() > 2) {
        found.resize(2);
    }
    for (const updater::AircraftEntry& e : found) {
        if (panels.panelPath != e.panelConfigPath) {
            std::abort();  // a variation of a panel that is not there
        }
        for (int look = 0; look < 2; ++look) {
            panelText = addGauge(panelText, look);
            if (addGauge(panelText, look) != panelText) {
                std::abort();
            }
        }
    }
    return 0;
}
