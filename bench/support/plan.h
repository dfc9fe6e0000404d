// A flight plan of a chosen length for the benchmarks: KSEA, user points, KPDX.
#pragma once

#include <cstdio>
#include <vector>

#include "sim/gps/gps_stand_in.h"

namespace benchsupport {

// Loads a plan of `waypoints` entries (at least 2) into the GPS stand-in, active leg 1.
inline void loadUserPointPlan(sim::GpsStandIn& gps, int waypoints) {
    std::vector<sim::GpsPlanWaypoint> plan;
    sim::GpsPlanWaypoint w{};
    gps.facilityWaypoint("A      KSEA", w);
    plan.push_back(w);
    for (int i = 1; i + 1 < waypoints; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%04d", i);
        plan.push_back(sim::GpsStandIn::userWaypoint(name, 47.4 - i * 0.001, -122.3 - i * 0.001));
    }
    gps.facilityWaypoint("A      KPDX", w);
    plan.push_back(w);
    gps.setPlan(plan, 1);
}

}  // namespace benchsupport
