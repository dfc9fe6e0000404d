#include "nav/runway_vars.h"

#include <bit>
#include <cstdint>

#include "fmc/fmc.h"
#include "gauge/simulator.h"

namespace nav {

double packDesignation(const char* designation) {
    uint64_t bits = 0;
    for (int i = 0; i < 3 && designation != nullptr && designation[i] != '\0'; ++i) {
        bits |= static_cast<uint64_t>(static_cast<unsigned char>(designation[i])) << (8 * i);
    }
    // Byte 0 of the value is the low byte: this is the little-endian layout readers expect.
    return std::bit_cast<double>(bits);
}

void unpackDesignation(double value, char (&out)[4]) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    }
    out[3] = '\0';
}

}  // namespace nav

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
