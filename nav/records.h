// Facility and flight plan records shared by the navigation code and the pages.
#pragma once

#include <cstdint>
#include <cstring>

namespace nav {

constexpr int kMaxRunways = 50;
constexpr int kMaxFrequencies = 50;
constexpr int kMaxCandidates = 100;
// The longest flight plan mirrored; a module reporting more is read this far.
constexpr uint32_t kMaxPlanWaypoints = 1000;
// Room for an ICAO key as the GPS module reports it (kind, region, padded identifier).
constexpr int kIcaoKeySize = 32;
// The identifier of an ICAO key starts at this character (after kind and region).
constexpr std::size_t kIcaoIdentOffset = 7;

// The identifier part of an ICAO key; "" for a key too short to have one.
inline const char* icaoIdent(const char* icao) {
    return icao + strnlen(icao, kIcaoIdentOffset);
}

// One waypoint of the mirrored GPS flight plan.
struct PlanWaypoint {
    char ident[50];
    char icao[22];
    double latitude;
    double longitude;
    double altitude;  // feet
    int32_t type;     // 2 intersection, 3 VOR, 4 NDB, 5 user
    char airway[20];
    float legCourse;    // magnetic, of the leg from this waypoint to the next
    float legDistance;  // NM
};

// One runway end.
struct RunwayInfo {
    char designation[16];
    double latitude;
    double longitude;
    double elevation;  // metres
    double heading;    // magnetic degrees
    double length;     // metres
    double width;      // metres
    char aidName[8];
    double aidFrequency;  // MHz, 0 when none
};

struct FrequencyInfo {
    char name[24];
    double value;  // MHz
};

struct AirportInfo {
    char ident[16];
    double latitude;
    double longitude;
    double elevation;  // metres
    int32_t runwayCount;
    RunwayInfo runways[kMaxRunways];
    int32_t frequencyCount;
    FrequencyInfo frequencies[kMaxFrequencies];
    uint8_t valid;
};

struct NavaidInfo {
    char icao[16];
    double latitude;
    double longitude;
    double elevation;
    double frequency;  // VOR MHz, NDB kHz, 0 for other facilities
    uint8_t found;
};

struct Candidate {
    char icao[16];
    float distance;  // NM from the aircraft
    double latitude;
    double longitude;
    double elevation;
    double frequency;
};

}  // namespace nav
