// Great-circle arithmetic on the sphere the GPS module uses: one degree of arc is 60 NM.
#pragma once

namespace sim {

constexpr double kMetresPerNm = 1852.176;
constexpr double kFeetPerMetre = 3.2808;

// NM between two positions (degrees); identical or nearly identical points give 0.
double sphereDistanceNm(double lat1, double lon1, double lat2, double lon2);

// Initial true course, degrees in [0, 360), from the first position to the second.
double sphereCourse(double lat1, double lon1, double lat2, double lon2);

// Moves (lat, lon) toward (toLat, toLon) by at most nm along the great circle; returns true
// when the target was reached (the position is then exactly the target).
bool sphereMoveToward(double& lat, double& lon, double toLat, double toLon, double nm);

// Normalises an angle to [0, 360).
double normaliseDegrees(double degrees);

}  // namespace sim
