// Runway named variables. Filled in by the navigation work.
#include "fmc/fmc.h"

namespace fmc {
void FMC::setDepartureRunway(const nav::RunwayInfo&) {}
void FMC::setArrivalRunway(const nav::RunwayInfo&) {}
void FMC::clearRunwayVariables() {}
}  // namespace fmc
