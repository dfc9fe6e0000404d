// Facility requests, identifier search and the request state machine.
// Filled in by the navigation work; until then nothing is requested.
#include "fmc/fmc.h"

namespace nav {
void GpsBridge::requestAirport(const char*) {}
void GpsBridge::requestVor(const char*) {}
void GpsBridge::requestNdb(const char*) {}
void GpsBridge::requestFacility(const char*) {}
void GpsBridge::pollRequest() {}
}  // namespace nav

namespace fmc {
void FMC::startIcaoSearch(const char*, const char*) {}
void FMC::searchIdent(const char*, const char*, int32_t) {}
void FMC::useCandidate(int32_t, const char*) {}
void FMC::fromAirportEntry() {}
void FMC::fromAirportCheck() {}
void FMC::toAirportEntry() {}
void FMC::toAirportDetails() {}
bool FMC::nearDeparture(double, double) {
    return false;
}
void FMC::openWaypointPage(int32_t) {}
void FMC::dispatchActivity() {}
}  // namespace fmc
