// The two gauges of the library and their callbacks.
#pragma once

#include <cstdint>

#include "gauge/gauge_api.h"

namespace module {

enum class Look { Airbus, Boeing };

// Per-gauge state: the simulation time record and the tick gate.
struct GaugeState {
    gauge::ModuleVar timeVariable{gauge::kSimulationTime, nullptr, 0, {}, {}};
    double lastTickValue = 0.0;
    bool gaugeStarted = false;
};

GaugeState& gaugeState(Look look);

// Port of the server link the gauges create; tests point it at a listener of their own.
extern uint16_t linkPort;

extern gauge::GaugeHeader airbusGaugeHeader;  // "AirbusZADOveriz"
extern gauge::GaugeHeader boeingGaugeHeader;  // "BoeingZADOveriz"

void TAVISK_STDCALL AirbusGaugeCallback(gauge::GaugeHeader* gauge, int32_t serviceId,
                                        uint32_t extra);
void TAVISK_STDCALL BoeingGaugeCallback(gauge::GaugeHeader* gauge, int32_t serviceId,
                                        uint32_t extra);

}  // namespace module
