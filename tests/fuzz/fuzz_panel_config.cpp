// Aircraft configuration and panel.cfg parsing, and the gauge-line update. Input: an
// aircraft.cfg text, a NUL, then a panel.cfg text, written into a simulator folder of one
// aircraft. The folder is scanned; the gauge is added to each variation found, once per look;
// adding the same look again must change no byte of the panel file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "updater/library.h"
#include "updater/log.h"
#include "updater/panel_update.h"
#include "updater/simulator.h"

namespace {

namespace fs = std::filesystem;

const fs::path& simulatorRoot() {
    static const fs::path root = [] {
        char folder[] = "/tmp/tavisk-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            std::abort();
        }
        updater::setLogSink([](const char*) {});
        return fs::path(folder);
    }();
    return root;
}

void writeAll(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t nul = input.find('\0');
    std::string_view aircraft = input.substr(0, nul);
    std::string_view panel = nul == std::string_view::npos ? "" : input.substr(nul + 1);

    const fs::path& root = simulatorRoot();
    std::error_code ignored;
    fs::remove_all(root / "SimObjects", ignored);
    const fs::path folder = root / "SimObjects" / "Airplanes" / "Fuzz";
    writeAll(folder / "aircraft.cfg", aircraft);
    writeAll(folder / "panel" / "panel.cfg", panel);

    updater::AircraftLibrary library;
    library.setKind(updater::kKindP3d);
    std::vector<updater::AircraftEntry> entries = library.takeStorage();
    updater::scanAircraft(updater::kKindP3d, root.string(), entries);
    library.giveBack(std::move(entries));

    // A few variations: each may share the one panel file.
    std::vector<updater::AircraftEntry> found = library.snapshot();
    if (found.size() > 2) {
        found.resize(2);
    }
    for (const updater::AircraftEntry& e : found) {
        // A panel alias may name a folder anywhere: the fuzzer writes only inside its own.
        const fs::path panelPath = fs::weakly_canonical(e.panelConfigPath, ignored);
        const fs::path relative = panelPath.lexically_relative(fs::weakly_canonical(root, ignored));
        if (relative.empty() || *relative.begin() == "..") {
            continue;
        }
        for (int look = 0; look < 2; ++look) {
            updater::addGauge(library, e.manufacturer, e.model, e.variation, look);
            const std::string once = readAll(e.panelConfigPath);
            updater::AddGaugeResult again =
                updater::addGauge(library, e.manufacturer, e.model, e.variation, look);
            if (again.aircraftFound && readAll(e.panelConfigPath) != once) {
                std::abort();
            }
        }
    }
    return 0;
}
