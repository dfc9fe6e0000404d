// The chosen runways published as named variables for the other gauges of the aircraft.
#include "fmc/fmc.h"
#include "gauge/simulator.h"
#include "nav/runway_vars.h"

namespace fmc {

namespace {
struct RunwayVariableNames {
    const char* latitude;
    const char* longitude;
    const char* orientation;
    const char* designation;
};

constexpr RunwayVariableNames kDepartureNames = {
    "TAVISK_DEP_RWY_LATITUDE", "TAVISK_DEP_RWY_LONGITUDE", "TAVISK_DEP_RWY_ORIENTATION",
    "TAVISK_DEP_RWY_DESIGNATION"};
// "LATITIDE" is the published name other gauges already read; it stays as it is.
constexpr RunwayVariableNames kArrivalNames = {
    "TAVISK_ARR_RWY_LATITIDE", "TAVISK_ARR_RWY_LONGITUDE", "TAVISK_ARR_RWY_ORIENTATION",
    "TAVISK_ARR_RWY_DESIGNATION"};

void publish(const RunwayVariableNames& names, const nav::RunwayInfo& runway) {
    gauge::setNamedVariable(names.latitude, runway.latitude);
    gauge::setNamedVariable(names.longitude, runway.longitude);
    gauge::setNamedVariable(names.orientation, runway.heading);
    gauge::setNamedVariable(names.designation, nav::packDesignation(runway.designation));
}
}  // namespace

void FMC::setDepartureRunway(const nav::RunwayInfo& runway) {
    publish(kDepartureNames, runway);
}

void FMC::setArrivalRunway(const nav::RunwayInfo& runway) {
    publish(kArrivalNames, runway);
}

void FMC::clearRunwayVariables() {
    nav::RunwayInfo none{};
    setDepartureRunway(none);
    setArrivalRunway(none);
}

}  // namespace fmc
