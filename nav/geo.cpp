#include "nav/geo.h"

#include <cstdio>
#include <cstdlib>

#include "gauge/simulator.h"

namespace nav {

namespace {
// Reads the given characters of a decimal text as hexadecimal digits.
uint32_t hexDigits(const char* text, const int* positions, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[positions[i]];
        uint32_t digit = (c >= '0' && c <= '9') ? static_cast<uint32_t>(c - '0') : 0;
        value = (value << 4) | digit;
    }
    return value;
}
}  // namespace

uint32_t bcd16FromMhz(double frequency) {
    char text[32];
    std::snprintf(text, sizeof text, "%06.3f", frequency - 100.0);
    static constexpr int kPositions[] = {0, 1, 3, 4};
    return hexDigits(text, kPositions, 4);
}

void presentPosition(Position* out) {
    out->latitude = gauge::readVarNumber(gauge::kPlaneLatitude) * 360.0 / 40007000.0;
    out->longitude = gauge::readVarNumber(gauge::kPlaneLongitude) * 360.0 * 3.552713678800501e-15;
}

}  // namespace nav
