// Module-wide state of the flight plan edits.
#pragma once

#include <cstdint>

namespace nav {

// Numbers the WPT-nn waypoints of latitude / longitude entries; starts at 1, never reset.
extern int32_t userWaypointCounter;

// A scratchpad field split at the entry separator; empty fields are skipped.
struct EntryFields {
    char a[50];
    char b[50];
    char c[50];
    int count;  // fields present, at most 3 used
};
EntryFields splitEntry(const char* text, const char* separator);

// Reads one half of a latitude / longitude entry: hemisphere letter, whole degrees, optionally a
// space and decimal minutes ("N47 27.6"). False on a format error.
bool readDegreesMinutes(const char* field, long long& degrees, double& minutes);

}  // namespace nav
