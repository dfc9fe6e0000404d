// Reader of AceXML flight plan files (.pln), as simulators and flight planners write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct PlanFileWaypoint {
    std::string
        icao;  // module key: "A      KSEA", "VK1    SEA", "W      T/P"; empty for user points
    std::string ident;
    std::string airway;  // of the leg that ends here
    double latitude = 0.0;
    double longitude = 0.0;
    double altitudeFeet = 0.0;
    int type = 5;  // 1 airport, 2 intersection, 3 VOR, 4 NDB, 5 user
};

struct PlanFile {
    std::string title;
    std::string description;
    double cruisingAltitudeFeet = 0.0;  // 0 when the file gives none
    std::vector<PlanFileWaypoint> waypoints;
};

// Reads and checks a file; on failure the error names the file and what is wrong.
bool readPlanFile(const std::string& path, PlanFile& plan, std::string& error);

// The same for a text already in memory; the error starts with "line N: " where it can.
bool parsePlanText(std::string_view text, PlanFile& plan, std::string& error);

// One coordinate: N47° 27' 36.00", W122° 18.5', 47.46 or -122.3 (the degree sign in UTF-8 or
// as the single byte B0). latitude selects the N/S letters and the 90 degree range.
bool parseCoordinate(std::string_view text, bool latitude, double& value);

}  // namespace sim
