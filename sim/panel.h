// Drives one gauge of a loaded gauge library the way the simulator's panel does: the
// header's standard routines and the callback with panel service events.
#pragma once

#include <cstdint>
#include <string_view>

#include "gauge/gauge_api.h"
#include "platform/library.h"

namespace sim {

// The gauge of that name in the linkage's null-terminated gauge table, or null.
gauge::GaugeHeader* findGauge(gauge::ModuleLinkage& linkage, std::string_view name);

class Simulator;

// Binds a loaded gauge library as the simulator does: fills its import table with the
// simulator's functions and finds the gauge of that name. Null when the library exports no
// import table or linkage, has no such gauge, or the table cannot be filled.
gauge::GaugeHeader* bindGauge(platform::LibraryHandle library, Simulator& simulator,
                              std::string_view name);

class GaugePanel {
  public:
    explicit GaugePanel(gauge::GaugeHeader* header) : header(header) {}

    // Query, install and initialise with their service events, then panel open.
    void load();
    // One frame: pre/post update with the update routine, pre/post draw with the draw routine.
    void frame();
    // One service event straight to the callback.
    void service(int32_t serviceId, uint32_t extra = 0);
    // Disconnect (15), then the kill routine.
    void unload();

    gauge::GaugeHeader* gauge() const { return header; }

  private:
    gauge::GaugeHeader* header;
};

}  // namespace sim
