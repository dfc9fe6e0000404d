/*
 * Looks up a gauge by name in a loaded library and steps it through its life. bindGauge connects
 * the library to a Simulator and returns the header a GaugePanel is built on; load, frame and
 * unload then run the header's routines between service events sent through service. The expected
 * order is bindGauge, load, frame as often as needed, then unload; nothing here records which step
 * was reached.
 */
#include "sim/panel.h"

#include <cstring>

#include "sim/simulator.h"

namespace sim {

gauge::GaugeHeader* findGauge(gauge::ModuleLinkage& linkage, std::string_view name) {
    // The gauge table has no stated length: stop at the terminator, or at a sane bound.
    constexpr size_t kMaxGauges = sizeof linkage.gauges / sizeof linkage.gauges[0];
    for (size_t i = 0; i < kMaxGauges && linkage.gauges[i] != nullptr; ++i) {
        const char* gaugeName = linkage.gauges[i]->name;
        // Case matters, and at most 256 characters of the gauge's name are read.
        if (gaugeName != nullptr && name == std::string_view(gaugeName, strnlen(gaugeName, 256))) {
            return linkage.gauges[i];
        }
    }
    return nullptr;
}

gauge::GaugeHeader* bindGauge(platform::LibraryHandle library, Simulator& simulator,
                              std::string_view name) {
    auto* imports =
        static_cast<gauge::ImportTableRecord*>(platform::librarySymbol(library, "ImportTable"));
    auto* linkage = static_cast<gauge::ModuleLinkage*>(platform::librarySymbol(library, "Linkage"));
    gauge::GaugeHeader* header = linkage != nullptr ? findGauge(*linkage, name) : nullptr;
    // install is tested last, so a library without the wanted gauge keeps its import table
    // untouched.
    if (imports == nullptr || header == nullptr || !simulator.install(*imports)) {
        return nullptr;
    }
    return header;
}

void GaugePanel::service(int32_t serviceId, uint32_t extra) {
    // A gauge without a callback gets no events, but load, frame and unload still run its
    // routines.
    if (header != nullptr && header->callback != nullptr) {
        header->callback(header, serviceId, extra);
    }
}

void GaugePanel::load() {
    if (header == nullptr) {
        return;
    }
    service(gauge::kPreQuery);
    if (header->query != nullptr) {
        header->query();
    }
    service(gauge::kPostQuery);
    service(gauge::kPreInstall);
    if (header->install != nullptr) {
        header->install(nullptr);
    }
    service(gauge::kPostInstall);
    service(gauge::kPreInitialize);
    if (header->initialise != nullptr) {
        header->initialise();
    }
    service(gauge::kPostInitialize);
    service(gauge::kPanelOpen);
}

void GaugePanel::frame() {
    if (header == nullptr) {
        return;
    }
    service(gauge::kPreUpdate);
    if (header->update != nullptr) {
        header->update();
    }
    service(gauge::kPostUpdate);
    service(gauge::kPreDraw);
    if (header->draw != nullptr) {
        header->draw();
    }
    service(gauge::kPostDraw);
}

void GaugePanel::unload() {
    if (header == nullptr) {
        return;
    }
    service(gauge::kDisconnect);
    if (header->kill != nullptr) {
        header->kill();
    }
}

}  // namespace sim
