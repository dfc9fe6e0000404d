// Flight plan edits written into the GPS module. Filled in by the navigation work.
#include "fmc/fmc.h"

namespace fmc {
void FMC::flightPlanLineKey(uint32_t) {}
void FMC::insertLatLong(double, double) {}
void FMC::insertFacility(const char*) {}
void FMC::startPlaceBearingDistance(const char*) {}
void FMC::finishPlaceBearingDistance(const nav::NavaidInfo&, double, double) {}
void FMC::directToEntry() {}
void FMC::directToIndex(uint32_t) {}
void FMC::createFlightPlan() {}
}  // namespace fmc
