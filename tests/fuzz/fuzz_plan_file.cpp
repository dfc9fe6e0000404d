// The stand-in's flight plan file reader, and the round trip through the FMC's export: a plan
// the reader takes is loaded into the stand-in's GPS module, mirrored by a look and exported;
// the exported file must read back with as many waypoints as the look had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "airbus/airbus_fmc.h"
#include "gauge/log.h"
#include "gauge/module_state.h"
#include "sim/gps/gps_stand_in.h"
#include "sim/gps/plan_file.h"
#include "sim/simulator.h"
#include "tests/fuzz/stand_in_world.h"
#include "textutil/bounded.h"

namespace {

namespace fs = std::filesystem;

using World = fuzzsupport::StandInWorld;

// The world is built on the first call, which comes only after an input has parsed, and it then
// serves the rest of the run. State left in the simulator or the GPS module therefore carries over
// to the next input.
World& world() {
    static World w;
    return w;
}

// Binary mode hands the parser the line endings exactly as the export wrote them. A file that
// cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void roundTrip(const std::string& text) {
    World& w = world();
    const fs::path input = w.root / "input.pln";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string error;
    if (!w.gps->loadPlan(input.string(), error)) {
        return;
    }
    w.simulator->setSimTime(100.0);
    auto look = std::make_unique<airbus::AirbusFMC>();
    if (!look->valid()) {
        return;
    }
    gauge::activeFmc = look.get();
    // Gives the look at most four updates, 2.4 simulated seconds in all, and stops early once its
    // plan is active and as long as the module's. Running out of rounds is no failure: the count
    // reached is what the export is held to.
    for (int i = 0; i < 4 && !(look->planActive && look->planCount == w.gps->planSize()); ++i) {
        w.simulator->advanceTime(0.6);
        look->update();
    }
    const uint32_t mirrored = look->planActive ? look->planCount : 0;
    // The scratchpad text becomes the file name that the search below looks for.
    textutil::copyText(look->scratchpad, "ROUNDTRIP");
    const bool exported = look->exportFlightPlan();
    // The look is destroyed when this function returns, so the global pointer is cleared ahead of
    // every return that follows.
    gauge::activeFmc = nullptr;
    if (!exported) {
        return;
    }
    fs::path file;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(w.documents, ignored)) {
        if (entry.path().filename() == "ROUNDTRIP.pln") {
            file = entry.path();
        }
    }
    sim::PlanFile back;
    // The empty path is tested first, so an export that reported success but left no such file
    // aborts as well.
    if (file.empty() || !sim::parsePlanText(readAll(file), back, error) ||
        back.waypoints.size() != mirrored) {
        std::abort();
    }
    fs::remove_all(w.documents, ignored);
    fs::create_directories(w.documents, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::PlanFile plan;
    std::string error;
    if (!sim::parsePlanText(text, plan, error)) {
        return 0;
    }
    // Idents are free text from the input, so they also exercise the coordinate parser. Its result
    // is dropped; only a crash or a sanitizer report counts here.
    for (const sim::PlanFileWaypoint& w : plan.waypoints) {
        double value = 0.0;
        sim::parseCoordinate(w.ident, true, value);
    }
    roundTrip(text);
    return 0;
}
