// Runway choices published as simulator named variables for other gauges of the aircraft.
#pragma once

namespace nav {

// The designation's first three characters in bytes 0-2 of the double, NUL-padded, the other
// bytes zero. The number itself means nothing.
double packDesignation(const char* designation);

// Reader side: the designation held in bytes 0-2 (out gets at most three characters).
void unpackDesignation(double value, char (&out)[4]);

}  // namespace nav
